// The tab strip and the toolbar as plain data: where every element lies, which
// element a point is over, how each toolbar button looks and what a click on
// each element asks for. No App and no canvas, so all of it is testable as
// tables; bar_paint reads App and draws from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "gfx/canvas.h"

namespace brisvel {

// ---- the toolbar's items ------------------------------------------------------------------

struct ToolbarItem {
  char32_t glyph = 0;  // a key of icon_glyphs, or a plain character
  std::string_view korean, english;
  CommandId command = 0;      // 0 marks a separator
  std::string_view shortcut;  // as the tooltip shows it; may be empty

  bool separator() const { return command == 0; }
  // Translated on every call, so the bar follows the UI language.
  std::string label() const;
};

// 33 buttons and 5 separators, left to right.
std::span<const ToolbarItem> toolbar_items();

// ---- geometry (device pixels; s = ui scale) -----------------------------------------------

struct TabStripLayout {
  double height = 0;
  std::vector<Box> tabs;  // one per tab; may run past either edge
  Box new_document;
  Box menu_button;
};
// Tabs too many for the strip keep a width that leaves room for a few letters
// of their titles; the strip then slides left just enough to show the active
// tab whole, left of the menu button.
TabStripLayout layout_tabs(size_t tab_count, double client_width, double s, size_t active = 0);

// The close button's square in a tab of the strip.
Box close_button_box(const Box& tab, double strip_height, double s);

struct ToolbarButton {
  size_t item = 0;  // index into toolbar_items()
  Box box;
  friend bool operator==(const ToolbarButton&, const ToolbarButton&) = default;
};
struct ToolbarLayout {
  Box band;
  // Only the buttons that fit: there is no overflow menu.
  std::vector<ToolbarButton> buttons;
};
ToolbarLayout layout_toolbar(double client_width, double s);

// The tooltip's box: at the button's left edge, 4 DIP below the toolbar, moved
// back inside the client area when it would cross either side.
Box place_tooltip(double button_x, double text_width, double client_width, double toolbar_bottom,
                  double s);

// ---- what the pointer is over -------------------------------------------------------------

// The numbers are fixed: the pointer code and the side panel compare them.
enum class HoverKind : uint8_t {
  None = 0,
  Tab = 1,       // index: tab
  TabClose = 2,  // index: tab
  NewDocument = 3,
  VerticalScrollBar = 4,    // index: tab
  HorizontalScrollBar = 5,  // index: tab
  Pane = 6,                 // index: tab
  StartEntry = 7,           // index: entry of the start screen
  StartOpen = 8,
  MenuButton = 9,
  ToolbarButton = 10,  // index: toolbar item
  PanelSwitch = 11,    // index: 0 Pages, 1 Bookmarks
  Thumbnail = 12,      // index: page
  BookmarkRow = 13,    // index: row
  PanelSpace = 14,
};

struct HoverRegion {
  HoverKind kind = HoverKind::None;
  size_t index = 0;
  friend bool operator==(const HoverRegion&, const HoverRegion&) = default;
};

// ---- what the bars are drawn and hit-tested from ------------------------------------------

struct BarTab {
  std::string title;
  bool changed = false;
  bool search_hits = false;  // a background tab with hits shows a dot
  bool ready = false;
};

struct BarPane {
  size_t tab = 0;
  Box rect;
  bool ready = false;
  double content_width = 0, content_height = 0;
};

// A snapshot of the window for one frame or one pointer event.
struct BarScene {
  double width = 0, height = 0;  // client area
  double scale = 1;
  bool presentation = false;
  std::vector<BarTab> tabs;
  size_t active = 0;  // meaningful while tabs is not empty
  // The tabs shown side by side, both marked in the strip.
  std::optional<std::pair<size_t, size_t>> side_by_side;
  // The active tab's position for the status text.
  uint32_t current_page = 0, page_count = 0;
  float zoom = 1;
  CommandStates commands;
  bool find_open = false;
  bool comparing = false;  // differences of a comparison are shown
  std::vector<BarPane> panes;
  double side_panel_width = 0;  // 0 while the panel is not shown
  // The start screen's and the side panel list's own regions, asked for
  // points in their area; until those layers exist a point there is over
  // nothing (start screen) or over empty panel space.
  std::function<HoverRegion(double x, double y)> start_screen;
  std::function<HoverRegion(double x, double y)> side_panel_list;
};

HoverRegion hit_test(const BarScene& scene, double x, double y);

// ---- toolbar button states ----------------------------------------------------------------

struct ButtonState {
  bool enabled = false;
  bool active = false;  // drawn pressed in
  friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

// Enabled as the command's state says (so a command whose feature is missing
// is disabled here too), and Merge and Compare only with a second tab to work
// with. Pressed in: the checked tools and panel modes, Find while its bar is
// open, Compare while differences are shown.
ButtonState toolbar_button_state(const ToolbarItem& item, const CommandStates& states,
                                 size_t tab_count, bool find_open, bool comparing);

// ---- texts --------------------------------------------------------------------------------

// "3 / 12    125%": page counted from 1, four spaces, zoom rounded to a whole percent.
std::string status_text(uint32_t page_index, uint32_t page_count, float zoom);
// "Find  (Ctrl+F)", or the label alone when the item has no shortcut.
std::string tooltip_text(const ToolbarItem& item);
// "● name" while the document has unsaved changes.
std::string tab_title(std::string_view title, bool changed);

// ---- pointer state and clicks -------------------------------------------------------------

// Held by App between pointer events.
struct BarState {
  HoverRegion hover;
  // The bar element the left button went down on; its click waits for the release.
  std::optional<HoverRegion> pressed;
};

// Each returns whether the frame must be repainted.
bool bar_hover(BarState& state, HoverRegion now);
bool bar_leave(BarState& state);

// The element to click at once: a tab is activated as the button goes down.
// Other bar elements are remembered and click on release.
std::optional<HoverRegion> bar_press(BarState& state, HoverRegion at);
// The element to click now: the one pressed, when the pointer is still on it.
// Sliding off before letting go cancels, and a dialog opened by the click
// starts with the button already up.
std::optional<HoverRegion> bar_release(BarState& state, HoverRegion at);

struct BarAction {
  enum class Kind : uint8_t { None, ActivateTab, CloseTab, RunCommand, OpenMenu };
  Kind kind = Kind::None;
  size_t tab = 0;
  CommandId command = 0;
  friend bool operator==(const BarAction&, const BarAction&) = default;
};

// What a click on a bar element asks for. Closing goes through the same
// unsaved-changes question for every tab, active or not. A disabled toolbar
// button asks for nothing.
BarAction bar_click(HoverRegion region, const BarScene& scene);

}  // namespace brisvel
