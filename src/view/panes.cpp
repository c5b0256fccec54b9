/*
 * Divides the client area: the chrome height comes off the top, the side panel width off the left,
 * and the remaining document area goes to one pane or to two separated by a 2 DIP strip. panes is
 * the source for tab_viewport, and its result feeds side_by_side_marks. Every fixed size passes
 * through dip_px with the UI scale.
 */
#include "view/panes.h"

#include <algorithm>
#include <cmath>

namespace brisvel {
namespace {

RectD document_area(const PaneSetup& setup) {
  const double top = chrome_height(setup);
  const double left = side_panel_width(setup);
  // Only with a panel is the width kept at least 1; without one the client width passes through
  // unchanged.
  const double width = left > 0 ? std::max(setup.client_width - left, 1.0) : setup.client_width;
  return {left, top, width, std::max(setup.client_height - top, 1.0)};
}

}  // namespace

double chrome_height(const PaneSetup& setup) {
  if (setup.presentation) return 0;
  const double tab_strip = dip_px(38, setup.ui_scale);
  return setup.tab_count > 0 ? tab_strip + dip_px(36, setup.ui_scale) : tab_strip;
}

bool side_panel_shown(const PaneSetup& setup) {
  // 560 is scaled but not rounded, unlike the sizes from dip_px.
  return !setup.side_panel_hidden && !setup.presentation &&
         setup.client_width >= 560 * setup.ui_scale && setup.active_tab_ready;
}

double side_panel_width(const PaneSetup& setup) {
  return side_panel_shown(setup) ? dip_px(188, setup.ui_scale) : 0;
}

std::vector<Pane> panes(const PaneSetup& setup) {
  if (setup.tab_count == 0) return {};
  const RectD area = document_area(setup);
  if (setup.split && !setup.presentation) {
    const double divider = dip_px(2, setup.ui_scale);
    // A 1000 pixel area at scale 1 with a 2 pixel divider gives 499 and 499; 1001 gives 499 and
    // 500.
    const double left_width = std::max(1.0, std::floor((area.w - divider) * 0.5));
    const double right_width = std::max(1.0, area.w - left_width - divider);
    return {{setup.split->first, {area.x, area.y, left_width, area.h}},
            {setup.split->second,
             {area.x + left_width + divider, area.y, right_width, area.h}}};
  }
  // An active index past the end shows the last tab.
  return {{std::min(setup.active_tab, setup.tab_count - 1), area}};
}

RectD tab_viewport(const PaneSetup& setup, std::size_t tab) {
  for (const Pane& pane : panes(setup))
    if (pane.tab == tab) return pane.rect;
  return document_area(setup);
}

std::optional<std::size_t> side_by_side_partner(std::size_t tab_count, std::size_t active) {
  if (tab_count < 2 || active >= tab_count) return std::nullopt;
  // Three tabs with the last one active pair it with tab 1.
  return active + 1 < tab_count ? active + 1 : active - 1;
}

std::optional<SideBySideMarks> side_by_side_marks(const std::vector<Pane>& shown,
                                                  std::size_t active_tab, double ui_scale) {
  if (shown.size() != 2) return std::nullopt;
  const RectD& left = shown[0].rect;
  // The divider spans from the left pane's right edge to the right pane's x, at the left pane's
  // height.
  SideBySideMarks marks{{left.right(), left.y, shown[1].rect.x - left.right(), left.h}, {}};
  for (const Pane& pane : shown)
    if (pane.tab == active_tab)
      marks.active_bar = RectD{pane.rect.x, pane.rect.y, pane.rect.w, dip_px(2, ui_scale)};
  return marks;
}

}  // namespace brisvel
