/*
 * Maps between client pixel positions and display points on a page, using the tab's layout
 * rectangles, its scroll offsets and the page sizes in points. placement is the shared first step:
 * it rejects pages without a rectangle or a size and derives one scale from rendered width over
 * width in points. Going from screen to page subtracts the viewport origin, adds the scroll,
 * subtracts the page origin and divides by the scale; page_rect_on_screen follows the same path
 * backwards.
 */
#include "view/page_mapping.h"

#include <algorithm>

namespace brisvel {
namespace {

struct PagePlacement {
  PageRect rect;
  PageSize points;
  double px_per_pt;
};

std::optional<PagePlacement> placement(const TabView& view, uint32_t page) {
  // Both vectors are checked, since their lengths may differ.
  if (page >= view.layout.rects.size() || page >= view.page_sizes.size()) return std::nullopt;
  const PageRect& rect = view.layout.rects[page];
  // A page with no width is treated as not laid out; the NaN case fails this test too.
  if (!(rect.w > 0)) return std::nullopt;
  const PageSize points = view.page_sizes[page];
  // A width under 1 point counts as 1 to keep the division finite; 612 points drawn 816 pixels
  // wide give 1.333 px/pt.
  const double width_pt = points.w >= 1 ? double(points.w) : 1.0;
  return PagePlacement{rect, points, rect.w / width_pt};
}

double clamp_to_side(double v, float side) {
  // A zero, negative or NaN side clamps everything to 0.
  const double hi = side > 0 ? double(side) : 0.0;
  return std::min(std::max(v, 0.0), hi);
}

}  // namespace

std::optional<PointF> point_in_page(const TabView& view, uint32_t page, PointD viewport_origin,
                                    PointD client) {
  const auto at = placement(view, page);
  if (!at) return std::nullopt;
  // Client x 500, origin 100, no scroll, page at 200, scale 2 gives 100 points.
  const double px = (client.x - viewport_origin.x + view.scroll_x - at->rect.x) / at->px_per_pt;
  const double py = (client.y - viewport_origin.y + view.scroll_y - at->rect.y) / at->px_per_pt;
  return PointF{static_cast<float>(clamp_to_side(px, at->points.w)),
                static_cast<float>(clamp_to_side(py, at->points.h))};
}

bool point_on_page(const TabView& view, uint32_t page, PointD viewport_origin, PointD client) {
  const auto at = placement(view, page);
  if (!at) return false;
  const double x = client.x - viewport_origin.x + view.scroll_x - at->rect.x;
  const double y = client.y - viewport_origin.y + view.scroll_y - at->rect.y;
  // Half-open, so the pixel column just past the right edge is off the page.
  return x >= 0 && y >= 0 && x < at->rect.w && y < at->rect.h;
}

std::optional<RectD> page_rect_on_screen(const TabView& view, uint32_t page,
                                         PointD viewport_origin, const RectF& rect) {
  const auto at = placement(view, page);
  if (!at) return std::nullopt;
  const double k = at->px_per_pt;
  return RectD{viewport_origin.x - view.scroll_x + at->rect.x + rect.x * k,
               viewport_origin.y - view.scroll_y + at->rect.y + rect.y * k, rect.w * k,
               rect.h * k};
}

}  // namespace brisvel
