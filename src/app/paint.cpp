/*
 * Paints one frame from App state, back to front. The order is the background, each pane's pages
 * with the features' per-page additions, a running gesture's preview, the bars, the features'
 * overlays, the prompt, an engine error and a toast. Each call paints over the earlier ones, so
 * this order decides what covers what. A pane whose tab is not ready shows only its state text. A
 * ready pane clips to its rectangle and paints just the pages visible at its scroll, then draws
 * its scroll bars after the clip is removed.
 */
#include "app/paint.h"

#include <cmath>

#include "app/app.h"
#include "app/bar_paint.h"
#include "app/feature.h"
#include "app/paint_prompt.h"
#include "app/palette.h"
#include "i18n/tr.h"
#include "view/page_layout.h"
#include "view/scroll_bars.h"

namespace brisvel {
namespace {

Box to_box(const RectD& r) { return Box{r.x, r.y, r.w, r.h}; }

// The cast reads each cached image as a Picture; callers skip a null result.
const Picture* picture_of(const CachedBitmap& bitmap) {
  return static_cast<const Picture*>(bitmap.image.get());
}

// The state text of a tab that is not ready, centred in its pane.
void paint_state_text(Canvas& canvas, const Tab& tab, const Box& pane, const Palette& colours) {
  std::string text;
  switch (tab.load_state) {
    case LoadState::Opening:
      text = tr("여는 중…", "Opening…");
      break;
    case LoadState::NeedsPassword:
      text = tr("암호가 걸린 문서입니다. Enter 를 눌러 암호를 입력하세요.",
                "This document is password-protected. Press Enter to type the password.");
      break;
    case LoadState::Failed:
      // The failure text is shown exactly as the tab holds it.
      text = tab.failure;
      break;
    // A ready tab has no state text; its pane is painted page by page instead.
    case LoadState::Ready:
      return;
  }
  canvas.draw_text(pane, text, TextFormat::Body, colours.text_secondary, Align::Centre);
}

// `render_failed`: the engine could not render the page; with no older picture
// to show, the paper says so instead of staying blank for ever.
void paint_page(Canvas& canvas, const Tab& tab, uint32_t page, const Box& p,
                const Palette& colours, bool render_failed) {
  // Paper comes first, so a page with no picture yet still shows as a white sheet.
  canvas.fill_rect(p, kPaper);
  // The on-screen size is truncated to whole device pixels for made_for, so a page 612.7 wide
  // counts as 612.
  const auto w = static_cast<uint32_t>(p.w), h = static_cast<uint32_t>(p.h);
  if (auto base = tab.bitmaps.base.find(page); base != tab.bitmaps.base.end()) {
    if (const Picture* picture = picture_of(base->second))
      // A base made for another zoom is stretched until its successor arrives.
      canvas.draw_picture(*picture, p, !base->second.made_for(w, h));
  } else if (render_failed) {
    // The paper is white in both themes, so the text takes the light theme's colour.
    canvas.draw_text(p, tr("이 쪽을 보여 줄 수 없습니다", "This page could not be shown"),
                     TextFormat::Body, kLightPalette.text_secondary, Align::Centre);
  }
  // The detail tile is drawn at its own offset within the page and never stretched. It is drawn
  // only when it was made for this exact size; a stale tile is skipped and the base beneath stays
  // visible.
  if (auto detail = tab.bitmaps.detail.find(page);
      detail != tab.bitmaps.detail.end() && detail->second.made_for(w, h)) {
    const CachedBitmap& tile = detail->second;
    if (const Picture* picture = picture_of(tile))
      canvas.draw_picture(*picture, Box{p.x + tile.x, p.y + tile.y, double(tile.width),
                                        double(tile.height)},
                          false);
  }
  // The border is drawn last so neither picture covers it.
  canvas.stroke_rect_outside(p, colours.border);
}

// A bar under the pointer stays marked for the whole drag of its thumb: the
// hover is not updated while a gesture runs.
void paint_scroll_bars(Canvas& canvas, const TabView& view, const Pane& pane,
                       const HoverRegion& hover, double s, const Palette& colours) {
  auto thumb_colour = [&](HoverKind bar) {
    Rgba colour = colours.text_secondary;
    // Alpha is 0.9 only when the hover names both this bar kind and this pane's tab; every other
    // thumb stays at 0.5.
    colour.a = hover.kind == bar && hover.index == pane.tab ? 0.9f : 0.5f;
    return colour;
  };
  const RectD& r = pane.rect;
  // A thumb is drawn only when vertical_thumb or horizontal_thumb gives one. It is 6 s thick,
  // inset 9 s from the right or bottom edge, with radius 3 s; at s = 2 a vertical thumb is 12 px
  // wide, starting 18 px left of the pane's right edge.
  if (auto v = vertical_thumb(r.y, r.h, view.layout.content_height, view.scroll_y, s))
    canvas.fill_round_rect(Box{r.right() - 9 * s, v->start, 6 * s, v->length}, 3 * s,
                           thumb_colour(HoverKind::VerticalScrollBar));
  if (auto hbar = horizontal_thumb(r.x, r.w, view.layout.content_width, view.scroll_x, s))
    canvas.fill_round_rect(Box{hbar->start, r.bottom() - 9 * s, hbar->length, 6 * s}, 3 * s,
                           thumb_colour(HoverKind::HorizontalScrollBar));
}

void paint_pane(Canvas& canvas, const App& app, const Pane& shown, double s,
                const Palette& colours) {
  // shown.tab indexes App's tab list, and the same index is matched against the hover in the
  // scroll bars.
  const Tab& tab = *app.tabs()[shown.tab];
  const RectD& pane = shown.rect;
  if (tab.load_state != LoadState::Ready) {
    paint_state_text(canvas, tab, to_box(pane), colours);
    return;
  }
  const TabView& view = tab.view;
  canvas.push_clip(to_box(pane));
  // Only the layout band from scroll_y to scroll_y plus the pane height is painted.
  const PageRange pages = visible_pages(view.layout, view.scroll_y, view.scroll_y + pane.h);
  for (uint32_t page = pages.first; page < pages.end; ++page) {
    const RectD& r = view.layout.rects[page];
    // Layout rectangles are in document space. A page at y = 1200, with scroll_y at 1000, in a
    // pane at y = 40 lands at screen y = 240.
    const Box screen{pane.x + r.x - view.scroll_x, pane.y + r.y - view.scroll_y, r.w, r.h};
    paint_page(canvas, tab, page, screen, colours,
               app.render_state().base_failed(tab.doc_id, page));
    // Features paint after the page, so they cover it, while the pane clip still holds.
    for (const auto& feature : app.features()) feature->paint_page(canvas, tab, page, screen);
  }
  canvas.pop_clip();
  paint_scroll_bars(canvas, view, shown, app.bar_state().hover, s, colours);
}

void paint_toast(Canvas& canvas, const std::string& text, const FrameSize& frame) {
  const double s = frame.scale;
  const double width = canvas.text_width(text, TextFormat::Body) + 28 * s;
  const double height = 34 * s;
  // The pill is 14 s wider than the text on each side, centred and rounded to a whole pixel, with
  // its top 60 s above the frame's bottom. Text 200 wide at s = 1 gives a 228-wide pill at x =
  // (frame.width - 228) / 2.
  const Box pill{std::round((frame.width - width) * 0.5), frame.height - 60 * s, width, height};
  canvas.fill_round_rect(pill, 8 * s, kToastBackground);
  canvas.draw_text(pill, text, TextFormat::Body, kToastText, Align::Centre);
}

}  // namespace

void paint_page_rects(Canvas& canvas, const std::vector<RectF>& rects, const Box& page,
                      double points_wide, Rgba colour) {
  // k converts display points to screen pixels through the page width, and the max keeps a zero
  // width from dividing by zero. A 612-point page drawn 1224 px wide gives k = 2, so a rectangle
  // at (10, 20) lands 20 and 40 px into the page.
  const double k = page.w / std::max(points_wide, 1.0);
  for (const RectF& r : rects)
    canvas.fill_rect(Box{page.x + r.x * k, page.y + r.y * k, r.w * k, r.h * k}, colour);
}

void paint_frame(App& app, Canvas& canvas, const FrameSize& frame) {
  const Palette& colours = palette_for(app.dark());
  canvas.clear(colours.background);
  for (const Pane& pane : app.panes())
    paint_pane(canvas, app, pane, frame.scale, colours);
  if (const Gesture* gesture = app.gesture()) gesture->paint_preview(canvas, frame.scale);
  paint_bars(bar_scene(app, frame.width, frame.height), app.bar_state(), colours, canvas);
  for (const auto& feature : app.features()) feature->paint_overlay(canvas, frame, colours);
  if (app.prompt()) paint_prompt(*app.prompt(), canvas, frame, colours);
  // The engine error fills the area below the chrome; only the toast is drawn over it.
  if (!app.engine_error().empty()) {
    const double top = app.chrome_height();
    canvas.draw_text(Box{0, top, frame.width, frame.height - top}, app.engine_error(),
                     TextFormat::Body, colours.accent, Align::Centre);
  }
  if (app.toast()) paint_toast(canvas, *app.toast(), frame);
}

}  // namespace brisvel
