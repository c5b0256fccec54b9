// Between screen positions and display points (points of the page as displayed,
// origin top-left, y down), the page space every editing tool exchanges with the
// engine. One scale serves both axes: the rendered width over the width in points.
#pragma once

#include <optional>

#include "protocol/types.h"
#include "view/tab_view.h"

namespace brisvel {

// `client` and `viewport_origin` in the same device-pixel space. The result is
// clamped to the page. None for a page that is not laid out.
std::optional<PointF> point_in_page(const TabView& view, uint32_t page, PointD viewport_origin,
                                    PointD client);

// Whether `client` falls on the page itself, not in a gap beside or between pages.
bool point_on_page(const TabView& view, uint32_t page, PointD viewport_origin, PointD client);

// Where a rectangle in display points of `page` is drawn.
std::optional<RectD> page_rect_on_screen(const TabView& view, uint32_t page,
                                         PointD viewport_origin, const RectF& rect);

}  // namespace brisvel
