// Where document viewports lie in the client area: below the tab strip and
// toolbar, right of the side panel, one pane or two side by side.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "view/geometry.h"

namespace brisvel {

struct PaneSetup {
  double client_width = 0, client_height = 0;
  double ui_scale = 1;
  bool presentation = false;
  std::size_t tab_count = 0;
  std::size_t active_tab = 0;
  bool side_panel_hidden = false;
  bool active_tab_ready = false;
  // Tab indexes of the left and right document while side-by-side is on and both
  // are open.
  std::optional<std::pair<std::size_t, std::size_t>> split;
};

struct Pane {
  std::size_t tab = 0;
  RectD rect;
  friend bool operator==(const Pane&, const Pane&) = default;
};

// Tab strip, plus the toolbar when a tab is open; nothing in presentation.
double chrome_height(const PaneSetup& setup);

// The panel also disappears below 560 DIP of window width (unrounded), which is
// when no thumbnails are wanted either.
bool side_panel_shown(const PaneSetup& setup);
double side_panel_width(const PaneSetup& setup);

// Empty when no tab is open.
std::vector<Pane> panes(const PaneSetup& setup);

// The tab's pane, or the whole document area for a tab that has no pane.
RectD tab_viewport(const PaneSetup& setup, std::size_t tab);

// The tab shown beside the active one when side-by-side view starts: the next
// tab, or the previous one when the active tab is the last; none with fewer
// than two tabs.
std::optional<std::size_t> side_by_side_partner(std::size_t tab_count, std::size_t active);

// What marks two panes: the strip between them, and a bar along the top of the
// active tab's pane (none when the active tab is not one of the two).
struct SideBySideMarks {
  RectD divider;
  std::optional<RectD> active_bar;
};
// None unless two panes are shown.
std::optional<SideBySideMarks> side_by_side_marks(const std::vector<Pane>& shown,
                                                  std::size_t active_tab, double ui_scale);

}  // namespace brisvel
