/*
 * Wires the page-organisation commands to the window. Each handler first gets the active tab
 * through organisable_tab, then either opens a prompt from the make_*_prompt functions or asks a
 * dialog or pop-up and passes what comes back to the output step. The crop tool is a flag: while
 * it is set, press starts a CropGesture on a page, and the finished drag stores pending_crop_
 * through crop_drawn. crop_popup then takes that rectangle once, asks which pages and pushes
 * CropPages. Handlers that open a dialog or pop-up look the tab up again by DocId afterwards,
 * because it may have closed meanwhile.
 */
#include "app/features/pages/pages_feature.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/corner_drag.h"
#include "app/feature_routes.h"
#include "app/popup_choice.h"
#include "app/features/pages/page_choices.h"
#include "app/features/pages/page_prompts.h"
#include "app/features/save/save_feature.h"
#include "app/palette.h"
#include "app/ui_host.h"
#include "engine/diagnostics.h"
#include "i18n/tr.h"
#include "view/page_mapping.h"

namespace brisvel {
namespace {

// Smaller drags are taken as a slip, not a crop (points, each axis).
constexpr float kCropMinimum = 12;
// Laid over the pane outside the dragged rectangle in paint_preview.
constexpr Rgba kCropDimming = rgb_hex(0x000000, 0.35f);

// The crop drag: two corners on one page; the rest of the pane is dimmed
// while it runs, so what stays is what shows.
class CropGesture final : public Gesture {
 public:
  CropGesture(FeatureHost& host, PagesFeature& feature, const PagePoint& start)
      : feature_(feature), drag_(host, start) {}

  void move(double x, double y) override { drag_.move(x, y); }

  // A drag whose tab has gone, or one under kCropMinimum on either axis (say 30 by 8 points), ends
  // with nothing. Otherwise the tool is put down before crop_drawn, so the pop-up opens with the
  // crop tool already off.
  void end(double x, double y) override {
    drag_.move(x, y);
    if (!drag_.alive()) return;
    const RectF rect = drag_.rect();
    if (rect.w < kCropMinimum || rect.h < kCropMinimum) return;
    feature_.put_down_tool();
    feature_.crop_drawn(PagesFeature::CropRect{drag_.doc(), drag_.page(), rect});
  }

  Cursor cursor() const override { return Cursor::Cross; }

  // Four bands cover the pane around the rectangle: full-width strips above and below it, then
  // left and right strips only as tall as the rectangle, so no area is dimmed twice. The clip
  // keeps them inside the pane, and the outline width scales with s.
  void paint_preview(Canvas& canvas, double s) const override {
    const auto shown = drag_.shown();
    if (!shown) return;
    const RectD* r = &shown->rect;
    const Box& p = shown->pane;
    const double right = r->x + r->w, bottom = r->y + r->h;
    canvas.push_clip(p);
    canvas.fill_rect(Box{p.x, p.y, p.w, r->y - p.y}, kCropDimming);
    canvas.fill_rect(Box{p.x, bottom, p.w, p.y + p.h - bottom}, kCropDimming);
    canvas.fill_rect(Box{p.x, r->y, r->x - p.x, r->h}, kCropDimming);
    canvas.fill_rect(Box{right, r->y, p.x + p.w - right, r->h}, kCropDimming);
    canvas.stroke_rect(Box{r->x, r->y, r->w, r->h}, kToolStroke, 1.5 * s);
    canvas.pop_clip();
  }

 private:
  PagesFeature& feature_;
  CornerDrag drag_;
};

}  // namespace

// Rotate and split need no current page, so they open their prompts directly. Extract and delete
// go through open_page_prompt, which adds the current page. Rotation passes quarter turns of 1, -1
// or 2.
PagesFeature::PagesFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kExtract, [this] { open_page_prompt(make_extract_prompt); });
  routes.on_command(command::kDelete, [this] { open_page_prompt(make_delete_prompt); });
  routes.on_command(command::kRotateRight, [this] {
    if (Tab* tab = organisable_tab()) host_.open_prompt(make_rotate_prompt(tab->doc_id, 1));
  });
  routes.on_command(command::kRotateLeft, [this] {
    if (Tab* tab = organisable_tab()) host_.open_prompt(make_rotate_prompt(tab->doc_id, -1));
  });
  routes.on_command(command::kRotate180, [this] {
    if (Tab* tab = organisable_tab()) host_.open_prompt(make_rotate_prompt(tab->doc_id, 2));
  });
  routes.on_command(command::kSplit, [this] {
    if (Tab* tab = organisable_tab()) host_.open_prompt(make_split_prompt(tab->doc_id));
  });
  routes.on_command(command::kInsertPdf, [this] { insert_pdf(); });
  routes.on_command(command::kMergeOpen, [this] { merge_open(); });
  routes.on_command(command::kMergeFiles, [this] { merge_files(); });
  routes.on_command(command::kPageSize, [this] { change_page_size(); });
  routes.on_command(command::kCrop, [this] { toggle_crop_tool(); });
  routes.on_command(command::kCropPopup, [this] { crop_popup(); });
}

// Only while the crop tool is up, and only for a press on a page itself rather than in a gap
// beside it. Otherwise nullptr leaves the press to other handlers.
std::unique_ptr<Gesture> PagesFeature::press(const PointerPress& press) {
  if (!crop_tool_ || !press.page) return nullptr;
  const auto pane = host_.pane_of(press.page->tab);
  if (!pane || !point_on_page(host_.tabs()[press.page->tab]->view, press.page->page,
                              PointD{pane->rect.x, pane->rect.y}, PointD{press.x, press.y}))
    return nullptr;
  return std::make_unique<CropGesture>(host_, *this, *press.page);
}

// With the crop tool in hand a double click must not select words under it.
bool PagesFeature::double_click(const PagePoint&) { return crop_tool_; }

std::optional<Cursor> PagesFeature::hover_cursor(const PagePoint&) const {
  if (!crop_tool_) return std::nullopt;
  return Cursor::Cross;
}

Tab* organisable_tab(FeatureHost& host) {
  Tab* tab = host.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return nullptr;
  if (may_assemble(tab->permissions)) return tab;
  host.show_toast(restricted_by_password().message);
  return nullptr;
}

Tab* PagesFeature::organisable_tab() { return brisvel::organisable_tab(host_); }

void PagesFeature::open_page_prompt(Prompt (*make)(DocId doc, uint32_t current_page)) {
  if (Tab* tab = organisable_tab()) host_.open_prompt(make(tab->doc_id, tab->view.current_page));
}

void PagesFeature::insert_pdf() {
  Tab* tab = organisable_tab();
  if (!tab) return;
  const DocId doc = tab->doc_id;
  const auto files = host_.host().ask_open_files(open_dialog_setup(command::kInsertPdf));
  // The dialog ran a nested event loop: the tab may be gone.
  tab = host_.tab_by_doc(doc);
  if (files.empty() || !tab) return;
  // Only the first chosen file is inserted, and the current page is read from the tab found again
  // after the dialog.
  host_.open_prompt(make_insert_prompt(doc, tab->view.current_page, files.front()));
}

void PagesFeature::merge_open() {
  // Every tab becomes a candidate, not only Ready ones, carrying its readiness and permissions;
  // judging them is left to merge_open_documents.
  std::vector<MergeCandidate> candidates;
  for (const auto& tab : host_.tabs())
    candidates.push_back(MergeCandidate{tab->doc_id, tab->path,
                                        tab->load_state == LoadState::Ready, tab->permissions});
  start_output(merge_open_documents(candidates));
}

// The dialog's file list, empty or not, goes straight to the free function, which is qualified so
// it does not call this member.
void PagesFeature::merge_files() {
  start_output(
      brisvel::merge_files(host_.host().ask_open_files(open_dialog_setup(command::kMergeFiles))));
}

void PagesFeature::start_output(ToolPromptResult result) {
  if (auto* refused = std::get_if<PromptRefused>(&result)) return host_.show_toast(refused->message);
  // A result that is not refused must hold a PromptOutput, or std::get throws.
  run_output_step(host_, std::move(std::get<PromptOutput>(result).output));
}

void PagesFeature::change_page_size() {
  Tab* tab = organisable_tab();
  if (!tab) return;
  const DocId doc = tab->doc_id;
  // Orientation is judged once, before the pop-up, and the same value feeds both the menu and
  // resize_output.
  const bool landscape = mostly_landscape(tab->view.page_sizes);
  const auto chosen = ask_popup_choice(host_, page_size_menu(landscape));
  tab = host_.tab_by_doc(doc);
  if (!chosen || !tab) return;
  auto output = resize_output(doc, PromptDocument{tab->view.page_count(), tab->path}, *chosen,
                              landscape);
  // An empty result from resize_output means nothing is run.
  if (output) run_output_step(host_, std::move(output->output));
}

void PagesFeature::toggle_crop_tool() {
  // Putting the tool down needs only a repaint. Taking it up checks the tab first, then has the
  // host put down other tools before the flag is set.
  if (crop_tool_) {
    crop_tool_ = false;
    return host_.invalidate();
  }
  if (!organisable_tab()) return;
  host_.tool_taken(*this);
  crop_tool_ = true;
  host_.show_toast(std::string(tr("쪽 자르기: 남길 곳을 끌어서 정하세요. Esc 로 그만둡니다.",
                                  "Crop: drag over the part of the page to keep. Esc to cancel.")));
}

void PagesFeature::crop_drawn(CropRect rect) {
  pending_crop_ = rect;
  crop_popup();
}

void PagesFeature::crop_popup() {
  // pending_crop_ is cleared before the pop-up opens, so a later kCropPopup without a new drag
  // does nothing. An answer of 2 becomes the last field of CropPages.
  if (!pending_crop_) return;
  const CropRect crop = *pending_crop_;
  pending_crop_.reset();
  const auto chosen = ask_popup_choice(host_, crop_menu());
  // The tab may have gone while the pop-up was open; the engine checks the
  // page against the document as it is then.
  if (!chosen || !host_.tab_by_doc(crop.doc)) return;
  host_.push(CropPages{crop.doc, crop.page, crop.rect, *chosen == 2});
}

}  // namespace brisvel
