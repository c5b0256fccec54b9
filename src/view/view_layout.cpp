/*
 * Lays out a tab's pages and keeps its scroll on a chosen page point across the relayout.
 * layout_view_at clamps the current page, asks effective_zoom for the zoom and place_pages for the
 * rectangles, then turns the anchor's page fractions back into a scroll, clamps it and recomputes
 * the current page. anchor_at reads the old rectangles and scroll, so the anchor must be taken
 * before the relayout, as layout_view does when it passes one in for the top-centre point.
 */
#include "view/view_layout.h"

#include <algorithm>
#include <cmath>

#include "view/page_layout.h"
#include "view/zoom.h"

namespace brisvel {
namespace {

// Keeps scroll in 0..max(content - viewport, 0) and rounds it: content 3000, viewport 800 and
// scroll 2500.4 give 2200, and content narrower than the viewport pins scroll to 0.
double clamp_axis(double scroll, double content, double viewport) {
  if (std::isnan(scroll)) return 0;
  return std::round(std::min(std::max(content - viewport, 0.0), std::max(scroll, 0.0)));
}

}  // namespace

std::optional<ViewAnchor> anchor_at(const TabView& view, double x, double y) {
  const PageLayout& layout = view.layout;
  const auto n = static_cast<uint32_t>(layout.rects.size());
  if (n == 0) return std::nullopt;
  // bx and by are content coordinates, the viewport point plus the scroll.
  const double bx = x + view.scroll_x, by = y + view.scroll_y;
  uint32_t page = page_at(layout, by);
  // The probe finds the left page of a two-page row first; a point right of the
  // gap belongs to its neighbour.
  if (!layout.single_page && layout.columns == 2 && page % 2 == 0 && page + 1 < n) {
    const PageRect& left = layout.rects[page];
    const PageRect& right = layout.rects[page + 1];
    // Takes the right page only when the point is at or past its left edge and that page starts
    // above the left page's bottom, so it is on the same row.
    if (right.x <= bx && right.y < left.bottom()) ++page;
  }
  const PageRect& r = layout.rects[page];
  // Zero-size rectangles are pages a single-page layout leaves out; NaN sizes also fail these
  // tests.
  if (!(r.w > 0) || !(r.h > 0)) return std::nullopt;
  return ViewAnchor{page, (bx - r.x) / r.w, (by - r.y) / r.h, x, y};
}

void layout_view(TabView& view, const Viewport& viewport) {
  layout_view_at(view, viewport, anchor_at(view, viewport.width / 2, 0));
}

void layout_view_at(TabView& view, const Viewport& viewport,
                    const std::optional<ViewAnchor>& anchor) {
  const uint32_t n = view.page_count();
  view.current_page = n == 0 ? 0 : std::min(view.current_page, n - 1);
  view.zoom = effective_zoom(view.page_sizes, view.view_mode, view.zoom_mode, view.zoom_factor,
                             view.current_page, viewport);
  view.layout = place_pages(view.page_sizes, view.view_mode, view.current_page, view.zoom,
                            viewport);
  if (anchor && anchor->page < n) {
    const PageRect& r = view.layout.rects[anchor->page];
    if (r.w > 0) {
      // Solves fx * r.w + r.x - scroll_x = sx for scroll_x: fx 0.5 on a page at x 100 and 600
      // wide, with sx 300, gives scroll_x 100.
      view.scroll_x = anchor->fx * r.w + r.x - anchor->sx;
      view.scroll_y = anchor->fy * r.h + r.y - anchor->sy;
    }
  }
  // Clamping comes first so the current-page probe uses the scroll that is actually shown.
  clamp_scroll(view, viewport);
  update_current_page(view, viewport);
}

void clamp_scroll(TabView& view, const Viewport& viewport) {
  view.scroll_x = clamp_axis(view.scroll_x, view.layout.content_width, viewport.width);
  view.scroll_y = clamp_axis(view.scroll_y, view.layout.content_height, viewport.height);
}

bool update_current_page(TabView& view, const Viewport& viewport) {
  // In a single-page layout the current page chose the shown page, so it is left as set.
  if (view.layout.single_page || view.layout.rects.empty()) return false;
  const uint32_t page = page_at(view.layout, viewport.height / 3 + view.scroll_y);
  const bool changed = page != view.current_page;
  view.current_page = page;
  return changed;
}

}  // namespace brisvel
