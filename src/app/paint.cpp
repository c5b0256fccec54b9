#include "app/paint.h"

#include <cmath>

#include "app/app.h"
#include "app/bar_paint.h"
#include "app/find_bar.h"
#include "app/paint_prompt.h"
#include "app/palette.h"
#include "i18n/tr.h"
#include "view/page_layout.h"
#include "view/page_mapping.h"
#include "view/scroll_bars.h"

namespace brisvel {
namespace {

Box to_box(const RectD& r) { return Box{r.x, r.y, r.w, r.h}; }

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
      text = tab.failure;
      break;
    case LoadState::Ready:
      return;
  }
  canvas.draw_text(pane, text, TextFormat::Body, colours.text_secondary, Align::Centre);
}

// Display-point rectangles of a page drawn on its screen rectangle `p`.
void paint_marks(Canvas& canvas, const std::vector<RectF>& rects, const Box& p, double points_wide,
                 Rgba colour) {
  const double k = p.w / std::max(points_wide, 1.0);
  for (const RectF& r : rects)
    canvas.fill_rect(Box{p.x + r.x * k, p.y + r.y * k, r.w * k, r.h * k}, colour);
}

void paint_page_marks(Canvas& canvas, const App& app, const Tab& tab, uint32_t page,
                      const Box& p) {
  const double points_wide = tab.view.page_sizes[page].w;
  if (auto doc = app.find().docs.find(tab.doc_id); doc != app.find().docs.end()) {
    if (auto hits = doc->second.pages.find(page); hits != doc->second.pages.end()) {
      const auto current = current_hit(app.find(), tab.doc_id);
      for (size_t i = 0; i < hits->second.size(); ++i) {
        const bool is_current = current && current->page == page && current->index == i;
        paint_marks(canvas, hits->second[i], p, points_wide,
                    is_current ? kCurrentSearchHit : kSearchHit);
      }
    }
  }
  if (tab.text.selection.active) {
    for (const PageRects& selected : selection_page_rects(tab.text.pages, tab.text.selection))
      if (selected.page == page) paint_marks(canvas, selected.rects, p, points_wide, kSelection);
  }
}

void paint_page(Canvas& canvas, const Tab& tab, uint32_t page, const Box& p,
                const Palette& colours) {
  canvas.fill_rect(p, kPaper);
  const auto w = static_cast<uint32_t>(p.w), h = static_cast<uint32_t>(p.h);
  if (auto base = tab.bitmaps.base.find(page); base != tab.bitmaps.base.end()) {
    if (const Picture* picture = picture_of(base->second))
      // A base made for another zoom is stretched until its successor arrives.
      canvas.draw_picture(*picture, p, !base->second.made_for(w, h));
  }
  if (auto detail = tab.bitmaps.detail.find(page);
      detail != tab.bitmaps.detail.end() && detail->second.made_for(w, h)) {
    const CachedBitmap& tile = detail->second;
    if (const Picture* picture = picture_of(tile))
      canvas.draw_picture(*picture, Box{p.x + tile.x, p.y + tile.y, double(tile.width),
                                        double(tile.height)},
                          false);
  }
  canvas.stroke_rect_outside(p, colours.border);
}

void paint_scroll_bars(Canvas& canvas, const TabView& view, const RectD& pane, double s,
                       const Palette& colours) {
  Rgba thumb_colour = colours.text_secondary;
  thumb_colour.a = 0.5f;
  if (auto v = vertical_thumb(pane.y, pane.h, view.layout.content_height, view.scroll_y, s))
    canvas.fill_round_rect(Box{pane.right() - 9 * s, v->start, 6 * s, v->length}, 3 * s,
                           thumb_colour);
  if (auto hbar = horizontal_thumb(pane.x, pane.w, view.layout.content_width, view.scroll_x, s))
    canvas.fill_round_rect(Box{hbar->start, pane.bottom() - 9 * s, hbar->length, 6 * s}, 3 * s,
                           thumb_colour);
}

void paint_pane(Canvas& canvas, const App& app, const Tab& tab, const RectD& pane, double s,
                const Palette& colours) {
  if (tab.load_state != LoadState::Ready) {
    paint_state_text(canvas, tab, to_box(pane), colours);
    return;
  }
  const TabView& view = tab.view;
  canvas.push_clip(to_box(pane));
  const PageRange pages = visible_pages(view.layout, view.scroll_y, view.scroll_y + pane.h);
  for (uint32_t page = pages.first; page < pages.end; ++page) {
    const RectD& r = view.layout.rects[page];
    const Box screen{pane.x + r.x - view.scroll_x, pane.y + r.y - view.scroll_y, r.w, r.h};
    paint_page(canvas, tab, page, screen, colours);
    paint_page_marks(canvas, app, tab, page, screen);
  }
  canvas.pop_clip();
  paint_scroll_bars(canvas, view, pane, s, colours);
}

// The stroke being drawn, clipped to its pane: the pen's path, or the shape's
// outline with a marker where the drag began.
void paint_tool_preview(Canvas& canvas, const App& app, double s) {
  const auto& stroke = app.stroke();
  if (!stroke || stroke->points.size() < 2 || stroke->tab >= app.tabs().size()) return;
  const TabView& view = app.tabs()[stroke->tab]->view;
  if (const auto pane = app.pane_of(stroke->tab)) {
    const PointD origin{pane->rect.x, pane->rect.y};
    auto screen = [&](PointF p) {
      auto r = page_rect_on_screen(view, stroke->page, origin, RectF{p.x, p.y, 0, 0});
      return r ? PointD{r->x, r->y} : PointD{};
    };
    canvas.push_clip(to_box(pane->rect));
    if (app.tool() == App::Tool::Pen) {
      for (size_t i = 1; i < stroke->points.size(); ++i) {
        const PointD a = screen(stroke->points[i - 1]), b = screen(stroke->points[i]);
        canvas.line(a.x, a.y, b.x, b.y, kToolStroke, 2 * s);
      }
    } else {
      const PointD a = screen(stroke->points.front()), b = screen(stroke->points.back());
      const Box r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
      if (app.tool() == App::Tool::Ellipse)
        canvas.stroke_ellipse(r, kToolStroke, 1.5 * s);
      else
        canvas.stroke_rect(r, kToolStroke, 1.5 * s);
      Rgba marker = kToolStroke;
      marker.a = 0.6f;
      canvas.fill_rect(Box{a.x - 2, a.y - 2, 4, 4}, marker);
    }
    canvas.pop_clip();
  }
}

void paint_toast(Canvas& canvas, const std::string& text, const FrameSize& frame) {
  const double s = frame.scale;
  const double width = canvas.text_width(text, TextFormat::Body) + 28 * s;
  const double height = 34 * s;
  const Box pill{std::round((frame.width - width) * 0.5), frame.height - 60 * s, width, height};
  canvas.fill_round_rect(pill, 8 * s, kToastBackground);
  canvas.draw_text(pill, text, TextFormat::Body, kToastText, Align::Centre);
}

}  // namespace

void paint_frame(App& app, Canvas& canvas, const FrameSize& frame) {
  const Palette& colours = palette_for(app.dark());
  canvas.clear(colours.background);
  for (const Pane& pane : app.panes())
    paint_pane(canvas, app, *app.tabs()[pane.tab], pane.rect, frame.scale, colours);
  paint_tool_preview(canvas, app, frame.scale);
  paint_bars(bar_scene(app, frame.width, frame.height), app.bar_state(), colours, canvas);
  if (const auto active = app.active_index(); active && app.find_bar_open())
    if (const auto pane = app.pane_of(*active))
      paint_find_bar(FindBarView{pane->rect, *app.find().query,
                                 counter_text(app.find(), app.tabs()[*active]->doc_id),
                                 !app.prompt()},
                     canvas, frame, colours);
  if (app.prompt()) paint_prompt(*app.prompt(), canvas, frame, colours);
  if (!app.engine_error().empty()) {
    const double top = app.chrome_height();
    canvas.draw_text(Box{0, top, frame.width, frame.height - top}, app.engine_error(),
                     TextFormat::Body, colours.accent, Align::Centre);
  }
  if (app.toast()) paint_toast(canvas, *app.toast(), frame);
}

}  // namespace brisvel
