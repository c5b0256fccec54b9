// The layout pass of a tab: zoom, page rectangles, scroll kept on an anchor point,
// scroll clamping and the current page.
#pragma once

#include <optional>

#include "view/tab_view.h"

namespace brisvel {

// The page point under viewport position (x, y) (relative to the viewport's
// top-left), from the tab's present layout and scroll. None when the tab has no
// pages or the point's page is not laid out.
std::optional<ViewAnchor> anchor_at(const TabView& view, double x, double y);

// Relayout that keeps the page point at the top-centre of the viewport where it was.
void layout_view(TabView& view, const Viewport& viewport);

// Relayout that keeps the given anchor in place; without one, scroll only gets
// clamped to the new content.
void layout_view_at(TabView& view, const Viewport& viewport,
                    const std::optional<ViewAnchor>& anchor);

// Each axis into 0..content - viewport, in whole pixels; NaN becomes 0.
void clamp_scroll(TabView& view, const Viewport& viewport);

// Outside SinglePage the current page is the one a third of the way down the
// viewport (the page below when that line falls in a gap). Returns whether it changed.
bool update_current_page(TabView& view, const Viewport& viewport);

}  // namespace brisvel
