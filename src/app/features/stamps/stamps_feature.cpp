/*
 * Handles the stamping commands and the insert-image tool. Page numbers first ask for a position
 * in a pop-up, while header and watermark go straight to the text prompt; each answer is pushed as
 * a stamp request with a working toast. Insert image keeps the chosen file in pending_image_ while
 * the tool is up. A press on a page then starts ImageRectGesture, whose finished rectangle comes
 * back to image_rect_drawn, which pushes an InsertImage. Each command first goes through
 * editable_tab.
 */
#include "app/features/stamps/stamps_feature.h"

#include "app/corner_drag.h"
#include "app/feature_routes.h"
#include "app/features/stamps/stamp_prompt.h"
#include "app/menu_model.h"
#include "app/palette.h"
#include "app/popup_choice.h"
#include "app/ui_host.h"
#include "engine/diagnostics.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

// A smaller rectangle is taken as a slip, not a place (points, each axis).
constexpr float kImageMinimum = 8;

// The insert-image drag: the rectangle outlined while it runs.
class ImageRectGesture final : public Gesture {
 public:
  ImageRectGesture(FeatureHost& host, StampsFeature& feature, const PagePoint& start)
      : feature_(feature), drag_(host, start) {}

  void move(double x, double y) override { drag_.move(x, y); }

  void end(double x, double y) override {
    drag_.move(x, y);
    // The rectangle is reported only if the drag is still alive when released.
    if (drag_.alive()) feature_.image_rect_drawn(drag_.doc(), drag_.page(), drag_.rect());
  }

  Cursor cursor() const override { return Cursor::Cross; }

  // The outline is clipped to the pane it was started in.
  void paint_preview(Canvas& canvas, double s) const override {
    const auto shown = drag_.shown();
    if (!shown) return;
    canvas.push_clip(shown->pane);
    canvas.stroke_rect(Box{shown->rect.x, shown->rect.y, shown->rect.w, shown->rect.h},
                       kToolStroke, 1.5 * s);
    canvas.pop_clip();
  }

 private:
  StampsFeature& feature_;
  CornerDrag drag_;
};

}  // namespace

StampsFeature::StampsFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kPageNumbers, [this] { page_numbers(); });
  // 6 and 7 are the header and watermark positions in the stamp prompt.
  routes.on_command(command::kHeader, [this] { open_stamp_prompt(6); });
  routes.on_command(command::kWatermark, [this] { open_stamp_prompt(7); });
  routes.on_command(command::kInsertImage, [this] { choose_image(); });
  routes.on_answer<PromptStampText>([this](PromptStampText& stamp) {
    host_.push(stamp_request(stamp));
    host_.show_toast(std::string(tr("작업 중…", "Working…")));
  });
}

std::unique_ptr<Gesture> StampsFeature::press(const PointerPress& press) {
  if (!pending_image_ || !press.page) return nullptr;
  const auto pane = host_.pane_of(press.page->tab);
  // The press must fall on the page within its tab's pane; otherwise no gesture starts and the
  // tool stays up.
  if (!pane || !point_on_page(host_.tabs()[press.page->tab]->view, press.page->page,
                              PointD{pane->rect.x, pane->rect.y}, PointD{press.x, press.y}))
    return nullptr;
  return std::make_unique<ImageRectGesture>(host_, *this, *press.page);
}

// With the tool in hand a double click must not select words under it.
bool StampsFeature::double_click(const PagePoint&) { return pending_image_.has_value(); }

std::optional<Cursor> StampsFeature::hover_cursor(const PagePoint&) const {
  if (!pending_image_) return std::nullopt;
  return Cursor::Cross;
}

void StampsFeature::put_down_tool() {
  if (!pending_image_) return;
  // Invalidates so the cross cursor and any preview stop showing.
  pending_image_.reset();
  host_.invalidate();
}

void StampsFeature::image_rect_drawn(DocId doc, uint32_t page, RectF rect) {
  if (!pending_image_) return;
  auto image = std::move(*pending_image_);
  // The tool is put down before the size check, so a slip also ends it and the image must be
  // chosen again.
  pending_image_.reset();
  host_.invalidate();
  // Example: a 5 by 40 rectangle is refused because its width is under 8.
  if (rect.w < kImageMinimum || rect.h < kImageMinimum) return;
  host_.push(InsertImage{doc, page, rect, std::move(image)});
}

// Returns null for no tab or a tab that is not Ready; for a restricted document it also shows the
// restriction toast.
Tab* StampsFeature::editable_tab() {
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return nullptr;
  if (may_modify(tab->permissions)) return tab;
  host_.show_toast(restricted_by_password().message);
  return nullptr;
}

void StampsFeature::page_numbers() {
  Tab* tab = editable_tab();
  if (!tab) return;
  const DocId doc = tab->doc_id;
  const auto chosen = ask_popup_choice(host_, stamp_position_menu());
  // The pop-up ran a nested event loop: the tab may be gone.
  if (!chosen || *chosen < 1 || *chosen > 6 || !host_.tab_by_doc(doc)) return;
  host_.open_prompt(make_stamp_prompt(doc, static_cast<uint8_t>(*chosen - 1)));
}

void StampsFeature::open_stamp_prompt(uint8_t position) {
  if (Tab* tab = editable_tab()) host_.open_prompt(make_stamp_prompt(tab->doc_id, position));
}

void StampsFeature::choose_image() {
  // Choosing the command again while the tool is up puts the tool down instead.
  if (pending_image_) return put_down_tool();  // chosen again: the tool goes
  Tab* tab = editable_tab();
  if (!tab) return;
  const DocId doc = tab->doc_id;
  const auto files = host_.host().ask_open_files(open_dialog_setup(command::kInsertImage));
  // When the tab went while the dialog was open, the tool cannot be taken up
  // and the file is dropped.
  if (files.empty() || !host_.tab_by_doc(doc)) return;
  // The host is told the tool is taken before the file is stored, so the tool is held only after
  // the checks above pass.
  host_.tool_taken(*this);
  // Only the first chosen file is used.
  pending_image_ = files.front();
  host_.show_toast(std::string(tr("그림 넣기: 넣을 자리를 끌어서 정하세요. Esc 로 그만둡니다.",
                                  "Insert image: drag to mark where it goes. Esc to cancel.")));
}

}  // namespace brisvel
