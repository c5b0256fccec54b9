/*
 * The start screen's behaviour: it builds cards from the saved recent list and a folder listing,
 * lays them out, asks the host for page previews of the cards in view, and paints the title,
 * button, section headers and cards over the empty window. Everything depends on shown(), which is
 * true only while no tab is open, and each entry point returns early otherwise. renders_planned
 * drives the cycle: while tabs are open it marks the list stale and forgets the previews it asked
 * for, and when the screen returns it rebuilds, clamps the scroll again and requests previews
 * again. Previews arrive as RecentPreview events and are turned into pictures stored by path. A
 * press on a card becomes a CardClick gesture, which opens the file on release.
 */
#include "app/features/start/start_feature.h"

#include <algorithm>

#include "app/bar_paint.h"
#include "app/feature_routes.h"
#include "app/paint.h"
#include "app/palette.h"
#include "i18n/tr.h"
#include "platform/file_list.h"
#include "platform/folder_pdfs.h"
#include "platform/settings_store.h"
#include "view/scroll_input.h"

namespace brisvel {
namespace {

// Copies the layout's rectangle into the canvas's Box, field by field.
Box to_box(const RectD& r) { return Box{r.x, r.y, r.w, r.h}; }

// True when the rectangle overlaps the band from top to bottom. The comparisons are strict, so a
// card that only touches an edge counts as outside; this is used to skip cards hidden under the
// chrome or past the frame's bottom.
bool meets(const RectD& r, double top, double bottom) { return r.bottom() > top && r.y < bottom; }

// A press on a card opens it on release, if the pointer is still on that card.
class CardClick final : public Gesture {
 public:
  // The path is copied at press time, so the release opens the file that was pressed, while the
  // hit test still checks the card index.
  CardClick(FeatureHost& host, const StartFeature& start, size_t index)
      : host_(host), start_(start), index_(index), path_(start.entries()[index].path) {}
  void move(double, double) override {}
  // Hit-tests the release point against the current layout. The document opens only when the
  // release lands on the same card index, so dragging off the card and letting go does nothing.
  void end(double x, double y) override {
    const StartHit hit = hit_start_screen(start_.layout(), x, y);
    if (hit == StartHit{StartHit::Kind::Entry, index_}) host_.open_document(path_);
  }

 private:
  FeatureHost& host_;
  const StartFeature& start_;
  size_t index_;
  std::filesystem::path path_;
};

}  // namespace

// Previews reach this feature only as routed events, and it registers for them once, for its whole
// life.
StartFeature::StartFeature(FeatureHost& host, FeatureRoutes& routes, SettingsStore& settings)
    : host_(host), settings_(settings) {
  routes.on_event<RecentPreview>([this](RecentPreview& event) { on_preview(event); });
}

bool StartFeature::shown() const { return host_.tabs().empty(); }

size_t StartFeature::shown_cards() const { return shown() ? entries_.size() : 0; }

// Built afresh on each call from the entries, the client width, the scroll and the UI scale, so it
// always matches the current state.
StartLayout StartFeature::layout() const {
  const double s = host_.ui_scale();
  return layout_start_screen(entries_, host_.client_area().w, dip_px(38, s), scroll_, s);
}

// Reads the recent list from settings and lets gather_start_files pick the recent files and the
// folder's PDFs. Recent entries go first, so card indices run through the recent section before
// the folder section. Each entry's flag starts at 0, and the folder text is empty when there is no
// folder. Clearing stale_ stops renders_planned from rebuilding again until the screen has been
// hidden.
void StartFeature::rebuild() {
  std::vector<std::string> recent_paths;
  for (const FileEntry& entry : read_file_list(settings_, setting::kRecent))
    recent_paths.push_back(entry.path);
  const StartFiles files = gather_start_files(recent_paths);
  entries_.clear();
  auto add = [&](const std::filesystem::path& path, StartKind kind) {
    entries_.push_back(StartEntry{path, path.filename().string(), kind, 0});
  };
  for (const auto& path : files.recent) add(path, StartKind::Recent);
  for (const auto& path : files.in_folder) add(path, StartKind::InFolder);
  folder_text_ = files.folder ? files.folder->string() : std::string();
  stale_ = false;
}

void StartFeature::scroll_by(double dy) {
  if (!shown()) return;
  const RectD client = host_.client_area();
  const StartLayout current = layout();
  // Clamped against the current layout's content height, the client height and the chrome, so the
  // scroll stays in range.
  scroll_ = clamp_start_scroll(scroll_ + dy, current.content_height, client.h, current.chrome);
  // Asking after each scroll picks up cards that have just scrolled into view.
  request_previews();
  host_.invalidate();
}

void StartFeature::request_previews() {
  const RectD client = host_.client_area();
  const StartLayout current = layout();
  const uint32_t width = start_preview_width(host_.ui_scale());
  // take_wishes names the entries in view whose previews are still wanted. Each is pushed to the
  // host with a width derived from the UI scale.
  for (size_t index : previews_.take_wishes(entries_, current, current.chrome, client.h)) {
    const StartEntry& entry = entries_[index];
    host_.push_preview(PreviewItem{entry.path, entry.flag, width});
  }
}

// Called for every render plan; this is where the screen notices that it has been hidden or has
// come back.
void StartFeature::renders_planned(const RenderPlan& /*plan*/) {
  if (!shown()) {
    // Opening a document empties the engine's preview list: whatever was
    // asked for is asked again when the screen comes back.
    stale_ = true;
    previews_.forget_requested();
    return;
  }
  // On the first plan after the last tab closed, the recent list and the folder may have changed,
  // so the cards are rebuilt before the layout is used.
  if (stale_) rebuild();
  const StartLayout current = layout();
  // The window may have been resized since the last plan, so the kept scroll is clamped again.
  scroll_ = clamp_start_scroll(scroll_, current.content_height, host_.client_area().h,
                               current.chrome);
  request_previews();
}

void StartFeature::on_preview(RecentPreview& event) {
  StartPreviews::Preview preview;
  // Four bytes per pixel, multiplied in 64 bits so a large width times height can't wrap; for
  // example, 200 × 283 needs 226 400 bytes.
  const uint64_t bytes = uint64_t(event.width) * event.height * 4;
  // A preview with a zero size or a short buffer is still recorded, without a picture, so
  // paint_card shows the "PDF" placeholder for it.
  if (event.width > 0 && event.height > 0 && event.pixels.size() >= bytes) {
    preview.width = event.width;
    preview.height = event.height;
    preview.picture = host_.make_picture(std::move(event.pixels), event.width, event.height);
  }
  previews_.arrived(event.path, std::move(preview));
  // Repaints only while the screen is visible; previews that arrive while tabs are open are only
  // stored.
  if (shown()) host_.invalidate();
}

void StartFeature::fill_bar_scene(BarScene& scene) const {
  if (!shown()) return;
  // The closure reads the layout each time it is called, so hover regions follow the current
  // scroll.
  scene.start_screen = [this](double x, double y) -> HoverRegion {
    const StartHit hit = hit_start_screen(layout(), x, y);
    switch (hit.kind) {
      case StartHit::Kind::Open: return {HoverKind::StartOpen, 0};
      case StartHit::Kind::Entry: return {HoverKind::StartEntry, hit.index};
      case StartHit::Kind::None: break;
    }
    return {};
  };
}

std::unique_ptr<Gesture> StartFeature::press(const PointerPress& press) {
  // The index check refuses a region whose index no longer names an entry.
  if (!shown() || press.region.kind != HoverKind::StartEntry ||
      press.region.index >= entries_.size())
    return nullptr;
  return std::make_unique<CardClick>(host_, *this, press.region.index);
}

bool StartFeature::wheel(double /*x*/, double /*y*/, double delta_y) {
  if (!shown()) return false;
  // The wheel delta becomes a distance through the shared wheel conversion with the UI scale;
  // returning true claims the wheel while the screen is shown.
  scroll_by(wheel_distance(delta_y, host_.ui_scale()));
  return true;
}

void StartFeature::paint_card(Canvas& canvas, size_t index, const RectD& card, bool hovered,
                              double s, const Palette& colours) const {
  if (hovered) {
    Rgba halo = colours.text_secondary;
    halo.a = 0.16f;
    // The halo extends 8 scaled units left, right and above the card, but only 4 below (+12 in
    // height against the −8 offset).
    canvas.fill_round_rect(Box{card.x - 8 * s, card.y - 8 * s, card.w + 16 * s, card.h + 12 * s},
                           10 * s, halo);
  }
  const StartEntry& entry = entries_[index];
  const RectD box = start_preview_box(card, s);
  const StartPreviews::Preview* preview = previews_.find(entry.path);
  // There are three cases. A preview with a picture is fitted into the preview box and outlined. A
  // preview that arrived without a picture gets a plain box labelled "PDF". No preview yet gets
  // the plain box alone.
  if (preview && preview->picture) {
    const RectD fitted = fit_start_preview(box, preview->width, preview->height);
    canvas.draw_picture(*static_cast<const Picture*>(preview->picture.get()), to_box(fitted), true);
    canvas.stroke_rect_outside(to_box(fitted), colours.border);
  } else {
    // The placeholder is inset 6 units on each side and takes the preview box's height.
    const Box empty{card.x + 6 * s, card.y, card.w - 12 * s, box.h};
    canvas.fill_rect(empty, colours.surface);
    canvas.stroke_rect_outside(empty, colours.border);
    if (preview) canvas.draw_text(empty, "PDF", TextFormat::Body, colours.text_secondary, Align::Centre);
  }
  const RectD name = start_name_box(card, s);
  // Names longer than the name box are shortened by fit_text to the box's width.
  canvas.draw_text(to_box(name), fit_text(entry.name, name.w, TextFormat::Body, canvas),
                   TextFormat::Body, colours.text, Align::Centre);
}

void StartFeature::paint_overlay(Canvas& canvas, const FrameSize& frame,
                                 const Palette& colours) const {
  if (!shown()) return;
  const double s = frame.scale;
  const StartLayout l = layout();
  // The max with 0 keeps the clip height non-negative when the frame is shorter than the chrome.
  // Everything below is clipped to this area, so scrolled cards never draw over the chrome.
  const Box area{0, l.chrome, frame.width, std::max(frame.height - l.chrome, 0.0)};
  canvas.push_clip(area);
  canvas.draw_text(to_box(l.title), "brisvel", TextFormat::Title, colours.text, Align::Leading);
  const HoverRegion hover = host_.hover();
  Rgba button = colours.accent;
  // The button is drawn at 0.9 alpha unless it is hovered, in which case the accent keeps its own
  // alpha.
  if (hover.kind != HoverKind::StartOpen) button.a = 0.9f;
  canvas.fill_round_rect(to_box(l.open_button), 8 * s, button);
  canvas.draw_text(to_box(l.open_button), tr("PDF 열기", "Open PDF"), TextFormat::Body,
                   rgb_hex(0xFFFFFF), Align::Centre);
  // With no entries at all, a centred hint fills the area instead.
  if (entries_.empty())
    canvas.draw_text(area,
                     tr("PDF 를 여기에 끌어다 놓거나 Ctrl+O 로 여세요",
                        "Drop a PDF here, or press Ctrl+O to open one"),
                     TextFormat::Body, colours.text_secondary, Align::Centre);
  for (const StartSection& section : l.sections) {
    // The folder section's header adds the folder path after a dash.
    std::string header = section.kind == StartKind::Recent
                             ? std::string(tr("최근 문서", "Recent documents"))
                             : std::string(tr("이 폴더의 PDF", "PDFs in this folder")) + " — " +
                                   folder_text_;
    canvas.draw_text(to_box(section.header),
                     fit_text(header, section.header.w, TextFormat::Body, canvas),
                     TextFormat::Body, colours.text_secondary, Align::Leading);
  }
  // The loop is bounded by both lists in case they differ in length, and cards wholly outside the
  // visible band are skipped.
  for (size_t i = 0; i < l.cards.size() && i < entries_.size(); ++i) {
    if (!meets(l.cards[i], l.chrome, frame.height)) continue;
    const bool hovered = hover.kind == HoverKind::StartEntry && hover.index == i;
    paint_card(canvas, i, l.cards[i], hovered, s, colours);
  }
  canvas.pop_clip();
}

}  // namespace brisvel
