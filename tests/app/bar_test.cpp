// The tab strip and the toolbar: geometry, hit testing, button states, texts,
// clicks, and the painted calls through the recording canvas (7 pixels a
// UTF-8 byte, so no fonts are needed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/bar_layout.h"
#include "app/bar_paint.h"
#include "app/icon_glyphs.h"
#include "fake_host.h"
#include "gfx/recording_canvas.h"
#include "i18n/tables.h"
#include "i18n/tr.h"
#include "i18n/translations.h"
#include "platform/settings_store.h"
#include "text/find_state.h"

namespace brisvel {
namespace {

using Calls = std::vector<std::string>;
using K = HoverKind;

constexpr double kHeight = 800;

// Ready tabs named doc0.pdf, doc1.pdf, …, the first active, and one pane that
// fits its content exactly below the chrome.
BarScene scene_with(size_t tabs, double width, double s = 1) {
  BarScene scene;
  scene.width = width;
  scene.height = kHeight;
  scene.scale = s;
  for (size_t i = 0; i < tabs; ++i)
    scene.tabs.push_back(BarTab{"doc" + std::to_string(i) + ".pdf", false, false, true});
  CommandContext commands;
  commands.tab_count = tabs;
  commands.active_ready = tabs > 0;
  scene.commands = table_states(commands);
  if (tabs > 0) {
    const double top = std::round(38 * s) + std::round(36 * s);
    scene.panes.push_back(
        BarPane{0, Box{0, top, width, kHeight - top}, true, width, kHeight - top});
  }
  return scene;
}

size_t item_of(CommandId id) {
  const auto items = toolbar_items();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].command == id) return i;
  ADD_FAILURE() << "no toolbar item for command " << id;
  return 0;
}

std::string glyph_call(char32_t icon, const Box& box, Rgba colour) {
  return "text \"" + utf8(icon) + "\" " + describe(box) + " glyph " + describe(colour) + " centre";
}

// ---- geometry -----------------------------------------------------------------------------

struct TabWidthCase {
  size_t tabs;
  double width, s;
  double tab_width;
  double strip_height, menu_width;
};

// Equal tabs of floor(clamp(share, 72 s, 220 s)); the new-document button right
// after the last tab, even off-screen; the menu button the rightmost round(40 s).
TEST(BarLayoutTest, TabWidthsAreFlooredBetween72And220Dip) {
  const TabWidthCase cases[] = {
      {1, 1000, 1, 220, 38, 40},     // capped
      {5, 1000, 1, 150, 38, 40},     // 754 / 5 = 150.8
      {5, 1000, 1.25, 138, 48, 50},  // 692.5 / 5 = 138.5; 47.5 rounds up
      {3, 700, 1, 151, 38, 40},      // 151.33
      {30, 600, 1, 72, 38, 40},      // floor of 72 DIP: the strip overflows
      {40, 1000, 1, 72, 38, 40},    {40, 1920, 2, 144, 76, 80},
      {8, 1920, 1.5, 193, 57, 60},   // 193.875: floor, where rounding gives 194
      {1, 2000, 1.15, 253, 44, 46},  // 220 x 1.15 is 252.99999… in binary
      {2, 1400, 1.75, 385, 67, 70},  // 220 x 1.75
  };
  for (const TabWidthCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.tabs) + " tabs, W " + std::to_string(c.width) + ", s " +
                 std::to_string(c.s));
    const TabStripLayout strip = layout_tabs(c.tabs, c.width, c.s);
    ASSERT_EQ(strip.tabs.size(), c.tabs);
    for (size_t i = 0; i < c.tabs; ++i)
      EXPECT_EQ(strip.tabs[i], (Box{double(i) * c.tab_width, 0, c.tab_width, c.strip_height}));
    EXPECT_EQ(strip.new_document,
              (Box{double(c.tabs) * c.tab_width, 0, std::round(36 * c.s), c.strip_height}));
    EXPECT_EQ(strip.menu_button, (Box{c.width - c.menu_width, 0, c.menu_width, c.strip_height}));
  }
  // With 30 tabs in 600 pixels the new-document button lies at 2160, off-screen.
  EXPECT_EQ(layout_tabs(30, 600, 1).new_document.x, 2160);
}

// The strip slides left only as far as the active tab needs to end at the menu
// button (x 560 in a 600-pixel window); tabs that fit never move.
TEST(BarLayoutTest, TheActiveTabStaysInTheStrip) {
  const struct {
    size_t tabs, active;
    double first_x;
  } cases[] = {
      {30, 0, 0},    {30, 6, 0},  // 7 x 72 = 504 still ends left of 560
      {30, 7, -16},                // ends at 576 unslid
      {30, 29, 560 - 30 * 72.0},   // the last tab ends at the menu button
      {3, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tabs) + " tabs, active " + std::to_string(c.active));
    const TabStripLayout strip = layout_tabs(c.tabs, 600, 1, c.active);
    EXPECT_EQ(strip.tabs.front().x, c.first_x);
    const Box& active = strip.tabs[c.active];
    EXPECT_GE(active.x, 0);
    EXPECT_LE(active.x + active.w, strip.menu_button.x);
    EXPECT_EQ(strip.new_document.x, strip.tabs.back().x + strip.tabs.back().w);
  }
}

// No overflow menu: buttons that would pass W - 4 DIP are simply not shown.
TEST(BarLayoutTest, NarrowWindowsDropToolbarButtonsFromTheRight) {
  const struct {
    double width, s;
    size_t shown;
  } cases[] = {
      {800, 1, 23},  {1000, 1, 28}, {1100, 1, 31}, {1147, 1, 32}, {1148, 1, 33},
      {1600, 1, 33}, {2295, 2, 32}, {2296, 2, 33}, {100, 1, 2},   {1000, 1.25, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("W " + std::to_string(c.width) + ", s " + std::to_string(c.s));
    const ToolbarLayout toolbar = layout_toolbar(c.width, c.s);
    ASSERT_EQ(toolbar.buttons.size(), c.shown);
    // Always a prefix of the table: widening brings the same buttons back.
    size_t previous = 0;
    for (const ToolbarButton& b : toolbar.buttons) {
      EXPECT_FALSE(toolbar_items()[b.item].separator());
      EXPECT_GE(b.item, previous);
      previous = b.item;
      EXPECT_LE(b.box.x + b.box.w, c.width - 4 * c.s);
    }
  }
}

// x starts at 6 s, a button advances 33 s, a separator 10 s; nothing is rounded
// but the band's top.
TEST(BarLayoutTest, ToolbarButtonsSitAtUnroundedMultiplesOfTheScale) {
  const struct {
    double s;
    size_t button;  // among the shown buttons
    size_t item;
    double x;
  } cases[] = {
      {1, 0, 0, 6},         {1, 2, 2, 72},     {1, 3, 4, 115},  // after the first separator
      {1, 9, 11, 323},      {1, 32, 37, 1112}, {1.25, 0, 0, 7.5},
      {1.25, 3, 4, 143.75}, {1.5, 1, 1, 58.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("s " + std::to_string(c.s) + ", button " + std::to_string(c.button));
    const ToolbarLayout toolbar = layout_toolbar(5000, c.s);
    ASSERT_GT(toolbar.buttons.size(), c.button);
    EXPECT_EQ(toolbar.buttons[c.button].item, c.item);
    EXPECT_DOUBLE_EQ(toolbar.buttons[c.button].box.x, c.x);
  }
  // At s = 1.25: band at round(47.5) = 48, 45 high; buttons 3.75 below its top, 37.5 high.
  const ToolbarLayout scaled = layout_toolbar(1000, 1.25);
  EXPECT_EQ(scaled.band, (Box{0, 48, 1000, 45}));
  EXPECT_EQ(scaled.buttons[0].box, (Box{7.5, 51.75, 40, 37.5}));
}

TEST(BarLayoutTest, TooltipStaysFourDipInsideTheWindow) {
  const struct {
    const char* name;
    double button_x, text_width, width, s;
    Box expected;
  } cases[] = {
      {"at the button", 181, 98, 1000, 1, {181, 78, 118, 28}},
      {"moved left at the right edge", 950, 98, 1000, 1, {878, 78, 118, 28}},
      {"just fits", 878, 98, 1000, 1, {878, 78, 118, 28}},
      {"scaled", 100, 98, 1000, 2, {100, 156, 138, 56}},
      {"wider than the window keeps the left margin", 6, 300, 200, 1, {4, 78, 320, 28}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double toolbar_bottom = std::round(38 * c.s) + std::round(36 * c.s);
    EXPECT_EQ(place_tooltip(c.button_x, c.text_width, c.width, toolbar_bottom, c.s), c.expected);
  }
}

// ---- hit testing --------------------------------------------------------------------------

struct HitCase {
  const char* name;
  BarScene scene;
  double x, y;
  HoverRegion expected;
};

BarScene with_content(BarScene scene, double content_width, double content_height,
                      bool ready = true) {
  scene.panes[0].content_width = content_width;
  scene.panes[0].content_height = content_height;
  scene.panes[0].ready = ready;
  return scene;
}

BarScene with_side_panel(BarScene scene, double width) {
  scene.side_panel_width = width;
  scene.panes[0].rect.x = width;
  scene.panes[0].rect.w -= width;
  return scene;
}

BarScene side_by_side() {
  BarScene scene = scene_with(2, 1001);
  const Box left{0, 74, 499, 726};
  scene.panes = {{0, left, true, 499, 726}, {1, Box{501, 74, 500, 726}, true, 500, 726}};
  scene.side_by_side = std::pair<size_t, size_t>{0, 1};
  return scene;
}

BarScene presentation() {
  BarScene scene = scene_with(1, 1000);
  scene.presentation = true;
  scene.panes[0].rect = Box{0, 0, 1000, kHeight};
  return scene;
}

TEST(BarHitTest, RegionsInPriorityOrder) {
  const BarScene one = scene_with(1, 1000), crowded = scene_with(30, 600);
  const BarScene scaled = scene_with(1, 1000, 1.5), empty = scene_with(0, 1000);
  // One tab at scale 1: 0..220, close square x 194..212, y 10..28.
  const std::vector<HitCase> cases{
      {"menu button over an overflowing tab", crowded, 590, 10, {K::MenuButton}},
      {"menu button's left edge", crowded, 560, 10, {K::MenuButton}},
      {"last tab left of the menu button", crowded, 559.5, 33, {K::Tab, 7}},
      {"close zone's left edge", one, 194, 10, {K::TabClose, 0}},
      {"left of the close zone", one, 193.5, 10, {K::Tab, 0}},
      {"close zone's right edge is open", one, 212, 10, {K::Tab, 0}},
      {"above the close zone", one, 200, 9.5, {K::Tab, 0}},
      {"close zone's bottom row", one, 200, 27.5, {K::TabClose, 0}},
      {"below the close zone", one, 200, 28, {K::Tab, 0}},
      {"scaled close zone", scaled, 291, 15, {K::TabClose, 0}},
      {"scaled close zone's right edge", scaled, 318, 15, {K::Tab, 0}},
      {"new-document button", one, 221, 10, {K::NewDocument}},
      {"strip past the new-document button", one, 256, 10, {}},
      {"new-document button with no tab", empty, 10, 10, {K::NewDocument}},
      {"first toolbar button", one, 10, 50, {K::ToolbarButton, 0}},
      {"gap between toolbar buttons", one, 38.5, 50, {}},
      {"first button after a separator", one, 120, 50, {K::ToolbarButton, 4}},
      {"toolbar band above the buttons", one, 10, 40, {}},
      {"no toolbar band without a tab", empty, 10, 50, {}},
      {"pane", one, 500, 300, {K::Pane, 0}},
      {"right edge of a pane that fits", one, 995, 300, {K::Pane, 0}},
      {"vertical bar zone", with_content(one, 1000, 2000), 988, 300, {K::VerticalScrollBar, 0}},
      {"left of the vertical zone", with_content(one, 1000, 2000), 987.5, 300, {K::Pane, 0}},
      {"content 1 pixel taller: no bar", with_content(one, 1000, 727), 995, 300, {K::Pane, 0}},
      {"1.5 pixels taller", with_content(one, 1000, 727.5), 995, 300, {K::VerticalScrollBar, 0}},
      {"tall, tab not ready", with_content(one, 1000, 2000, false), 995, 300, {K::Pane, 0}},
      {"horizontal bar zone", with_content(one, 1500, 726), 500, 788, {K::HorizontalScrollBar, 0}},
      {"above the horizontal zone", with_content(one, 1500, 726), 500, 787.5, {K::Pane, 0}},
      {"corner of a wide pane", with_content(one, 1500, 726), 995, 790, {K::Pane, 0}},
      {"corner, wide and tall", with_content(one, 1500, 2000), 995, 790, {K::VerticalScrollBar, 0}},
      {"side panel header, left half", with_side_panel(one, 188), 50, 80, {K::PanelSwitch, 0}},
      {"side panel header, right half", with_side_panel(one, 188), 94, 80, {K::PanelSwitch, 1}},
      {"side panel below its header", with_side_panel(one, 188), 50, 110, {K::PanelSpace}},
      {"pane right of the side panel", with_side_panel(one, 188), 188, 110, {K::Pane, 0}},
      {"divider between side-by-side panes", side_by_side(), 500, 300, {}},
      {"right pane of the pair", side_by_side(), 501, 300, {K::Pane, 1}},
      {"presentation has no strip", presentation(), 10, 10, {K::Pane, 0}},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HoverRegion got = hit_test(c.scene, c.x, c.y);
    EXPECT_EQ(got.kind, c.expected.kind);
    EXPECT_EQ(got.index, c.expected.index);
  }
}

TEST(BarHitTest, StartScreenAndPanelListAnswerForTheirAreas) {
  BarScene empty = scene_with(0, 1000);
  empty.start_screen = [](double x, double) {
    return x < 500 ? HoverRegion{K::StartEntry, 3} : HoverRegion{K::StartOpen};
  };
  EXPECT_EQ(hit_test(empty, 100, 300), (HoverRegion{K::StartEntry, 3}));
  EXPECT_EQ(hit_test(empty, 600, 300), (HoverRegion{K::StartOpen}));
  EXPECT_EQ(hit_test(empty, 10, 10), (HoverRegion{K::NewDocument}));  // the strip still wins

  BarScene panel = with_side_panel(scene_with(1, 1000), 188);
  panel.side_panel_list = [](double, double y) {
    return HoverRegion{K::Thumbnail, size_t(y) / 100};
  };
  EXPECT_EQ(hit_test(panel, 50, 320), (HoverRegion{K::Thumbnail, 3}));
  EXPECT_EQ(hit_test(panel, 50, 80), (HoverRegion{K::PanelSwitch, 0}));  // the header stays ours
}

// ---- button states ------------------------------------------------------------------------

CommandContext ready(size_t tabs = 1) {
  CommandContext context;
  context.tab_count = tabs;
  context.active_ready = true;
  return context;
}

template <typename Change>
CommandContext ready_with(Change change, size_t tabs = 1) {
  CommandContext context = ready(tabs);
  change(context);
  return context;
}

CommandContext tool_on(CommandId tool) {
  return ready_with([tool](CommandContext& c) { c.tool_command = tool; });
}

// The rules themselves, as they will be once every feature exists.
TEST(ToolbarState, EnableAndActiveRules) {
  CommandContext opening;  // the tab exists, its document is not Ready yet
  opening.tab_count = 1;
  CommandContext opening_selected = opening;
  opening_selected.text_selected = true;
  const CommandContext selected = ready_with([](CommandContext& c) { c.text_selected = true; });
  const CommandContext undo = ready_with([](CommandContext& c) { c.undo_depth = 2; });
  const CommandContext differences =
      ready_with([](CommandContext& c) { c.comparison_shown = true; }, 2);
  const CommandContext pages = ready_with([](CommandContext& c) { c.thumbnails_shown = true; });

  const struct {
    const char* name;
    CommandId command;
    CommandContext context;
    bool find_open;
    ButtonState expected;  // enabled, active
  } cases[] = {
      {"Highlight without a selection", command::kHighlight, ready(), false, {false, false}},
      {"Highlight with a selection", command::kHighlight, selected, false, {true, false}},
      {"Strike, opening tab", command::kStrikethrough, opening_selected, false, {false, false}},
      {"Undo at depth 0", command::kUndo, ready(), false, {false, false}},
      {"Undo at depth 2", command::kUndo, undo, false, {true, false}},
      {"Merge with one tab", command::kMergeOpen, ready(1), false, {false, false}},
      {"Merge with two tabs", command::kMergeOpen, ready(2), false, {true, false}},
      {"Compare with one tab", command::kCompare, ready(1), false, {false, false}},
      {"Compare with two tabs", command::kCompare, ready(2), false, {true, false}},
      {"Compare showing differences", command::kCompare, differences, false, {true, true}},
      {"Open with no tab", command::kOpen, CommandContext{}, false, {true, false}},
      {"Extract while the tab opens", command::kExtract, opening, false, {false, false}},
      {"Find with the bar open", command::kFind, ready(), true, {true, true}},
      {"Find with the bar closed", command::kFind, ready(), false, {true, false}},
      {"Thumbnails in Pages mode", command::kThumbnails, pages, false, {true, true}},
      {"Pen while the pen is on", command::kPen, tool_on(command::kPen), false, {true, true}},
      {"Pen, rectangle on", command::kPen, tool_on(command::kRectangle), false, {true, false}},
      {"Redact while redacting", command::kRedact, tool_on(command::kRedact), false, {true, true}},
      {"Fit width is a zoom, not a mode", command::kFitWidth, ready(), false, {true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandStates planned([&](CommandId id) { return rule_state(id, c.context); });
    EXPECT_EQ(toolbar_button_state(toolbar_items()[item_of(c.command)], planned,
                                   c.context.tab_count, c.find_open, c.context.comparison_shown),
              c.expected);
  }
}

// What the window shows today: a button whose feature is missing is disabled
// even where its rule would enable it; the rest follow their rules.
TEST(ToolbarState, ButtonsShowDisabledOnlyForMissingFeatures) {
  CommandContext rich = ready(2);
  rich.text_selected = true;
  rich.undo_depth = 1;
  for (const ToolbarItem& item : toolbar_items()) {
    if (item.separator()) continue;
    SCOPED_TRACE(item.english);
    const ButtonState shown = toolbar_button_state(item, table_states(rich), 2, false, false);
    const ButtonState planned = toolbar_button_state(
        item, CommandStates([&](CommandId id) { return rule_state(id, rich); }), 2, false, false);
    ASSERT_TRUE(planned.enabled);
    EXPECT_EQ(shown.enabled, command_built(item.command));
  }
  EXPECT_TRUE(toolbar_button_state(toolbar_items()[item_of(command::kZoomIn)], table_states(rich),
                                   2, false, false)
                  .enabled);
}

// ---- the table ----------------------------------------------------------------------------

TEST(ToolbarTable, ButtonsSeparatorsShortcutsAndIcons) {
  size_t buttons = 0, separators = 0;
  std::set<char32_t> icons;
  for (const ToolbarItem& item : toolbar_items()) {
    if (item.separator()) {
      ++separators;
      continue;
    }
    ++buttons;
    SCOPED_TRACE(item.english);
    // The tooltip and the menus name the same key.
    EXPECT_EQ(item.shortcut, command_info(item.command)->shortcut);
    const GlyphText glyph = glyph_text(item.glyph);
    EXPECT_FALSE(glyph.text.empty());
    if (is_private_use(item.glyph)) {
      EXPECT_EQ(glyph.format, TextFormat::Glyph);
      // Two buttons with one picture could not be told apart.
      EXPECT_TRUE(icons.insert(*icon_for(item.glyph)).second);
    } else {
      EXPECT_EQ(glyph.format, TextFormat::Body);
    }
  }
  EXPECT_EQ(buttons, 33u);
  EXPECT_EQ(separators, 5u);
  EXPECT_EQ(icons.size(), icon_glyphs().size());  // no icon is left unused
  EXPECT_EQ(glyph_text(0x25AC).text, "▬");
  EXPECT_EQ(glyph_text(0xE721).text, utf8(0xE8B6));
  EXPECT_TRUE(glyph_text(0xE001).text.empty());  // a key the table lacks draws nothing
}

TEST(ToolbarTable, EveryLabelIsTranslatedInEveryLanguage) {
  const UiLanguage others[] = {UiLanguage::Ja, UiLanguage::ZhHans, UiLanguage::ZhHant,
                               UiLanguage::Es, UiLanguage::Fr,     UiLanguage::De,
                               UiLanguage::Pt, UiLanguage::Ru};
  for (const ToolbarItem& item : toolbar_items()) {
    if (item.separator()) continue;
    SCOPED_TRACE(item.english);
    EXPECT_EQ(translate(UiLanguage::Ko, item.korean, item.english), item.korean);
    // Some labels are the same word in another language ("Note" in French),
    // so the test asks for an entry, not for a different text.
    for (UiLanguage language : others)
      EXPECT_EQ(parse_translation_table(table_json(language)).count(item.english), 1u)
          << "language " << int(language);
  }
}

// ---- texts --------------------------------------------------------------------------------

TEST(BarTexts, StatusTooltipAndTitle) {
  EXPECT_EQ(status_text(2, 12, 1.25f), "3 / 12    125%");
  EXPECT_EQ(status_text(0, 1, 1.0f), "1 / 1    100%");
  EXPECT_EQ(status_text(9, 10, 0.125f), "10 / 10    13%");  // 12.5 rounds away from zero
  EXPECT_EQ(status_text(0, 300, 0.6666f), "1 / 300    67%");

  EXPECT_EQ(tooltip_text(toolbar_items()[item_of(command::kFind)]), "Find  (Ctrl+F)");
  EXPECT_EQ(tooltip_text(toolbar_items()[item_of(command::kZoomIn)]), "Zoom in  (Ctrl++)");
  EXPECT_EQ(tooltip_text(toolbar_items()[item_of(command::kAddText)]), "Add text");

  EXPECT_EQ(tab_title("report.pdf", true), "● report.pdf");
  EXPECT_EQ(tab_title("report.pdf", false), "report.pdf");
}

TEST(BarTexts, FitTextTrimsByMeasuring) {
  const struct {
    const char* text;
    double width;
    const char* expected;
  } cases[] = {
      {"abcdefghij", 70, "abcdefghij"},  // exactly fits
      {"abcdefghij", 69, "abcdef…"},     // 42 + 21 for "…"
      {"한글문서", 60, "한…"},           // whole code points only
      {"● 보고서.pdf", 80, "● 보…"},
      {"ab  cdefgh", 55, "ab…"},  // no space left before the "…"
      {"abcdef", 21, "…"},
      {"abcdef", 20, ""},
      {"", 0, ""},
  };
  RecordingCanvas canvas;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fit_text(c.text, c.width, TextFormat::Body, canvas), c.expected);
  }
}

// ---- pointer and clicks -------------------------------------------------------------------

TEST(BarPointer, HoverPressAndRelease) {
  BarState state;
  EXPECT_TRUE(bar_hover(state, {K::ToolbarButton, 6}));
  EXPECT_FALSE(bar_hover(state, {K::ToolbarButton, 6}));  // same element: no repaint
  EXPECT_TRUE(bar_hover(state, {K::ToolbarButton, 7}));

  // A tab acts as the button goes down.
  EXPECT_EQ(bar_press(state, {K::Tab, 2}), (HoverRegion{K::Tab, 2}));
  EXPECT_EQ(bar_release(state, {K::Tab, 2}), std::nullopt);

  // Everything else clicks on release over the element it was pressed on.
  EXPECT_EQ(bar_press(state, {K::TabClose, 1}), std::nullopt);
  EXPECT_EQ(bar_release(state, {K::TabClose, 1}), (HoverRegion{K::TabClose, 1}));
  EXPECT_EQ(bar_press(state, {K::ToolbarButton, 6}), std::nullopt);
  EXPECT_EQ(bar_release(state, {K::ToolbarButton, 7}), std::nullopt);  // slid to a neighbour
  EXPECT_EQ(bar_press(state, {K::MenuButton}), std::nullopt);
  EXPECT_EQ(bar_release(state, {K::Pane, 0}), std::nullopt);
  EXPECT_EQ(bar_release(state, {K::MenuButton}), std::nullopt);  // the press was used up

  // Presses outside the bars are the pointer code's, not ours.
  EXPECT_EQ(bar_press(state, {K::Pane, 0}), std::nullopt);
  EXPECT_EQ(bar_release(state, {K::Pane, 0}), std::nullopt);

  EXPECT_EQ(bar_press(state, {K::NewDocument}), std::nullopt);
  EXPECT_TRUE(bar_leave(state));
  EXPECT_EQ(state.hover, HoverRegion{});
  EXPECT_EQ(bar_release(state, {K::NewDocument}), std::nullopt);  // leaving cancelled it
  EXPECT_FALSE(bar_leave(state));
}

TEST(BarClick, EachElementsAction) {
  using A = BarAction::Kind;
  BarScene scene = scene_with(3, 1200);
  scene.tabs[1].changed = true;
  const struct {
    const char* name;
    HoverRegion region;
    BarAction expected;
  } cases[] = {
      {"a background tab", {K::Tab, 2}, {A::ActivateTab, 2}},
      {"close of a background tab with changes", {K::TabClose, 1}, {A::CloseTab, 1}},
      {"close of the active tab", {K::TabClose, 0}, {A::CloseTab, 0}},
      {"a tab closed meanwhile", {K::Tab, 7}, {}},
      {"new document", {K::NewDocument}, {A::RunCommand, 0, command::kOpen}},
      {"menu button", {K::MenuButton}, {A::OpenMenu}},
      {"an enabled button",
       {K::ToolbarButton, item_of(command::kZoomIn)},
       {A::RunCommand, 0, command::kZoomIn}},
      {"a button its rule disables (nothing to undo)",
       {K::ToolbarButton, item_of(command::kUndo)},
       {}},
      {"a separator's index", {K::ToolbarButton, 3}, {}},
      {"a pane", {K::Pane, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bar_click(c.region, scene), c.expected);
  }
}

// ---- painting -----------------------------------------------------------------------------

constexpr Rgba kPanel = rgb_hex(0xF6F7F9), kSurface = rgb_hex(0xFFFFFF), kText = rgb_hex(0x1B1D21);
constexpr Rgba kSecondary = rgb_hex(0x6B7078), kBorder = rgb_hex(0xD5D8DE),
               kAccent = rgb_hex(0xE5484D);

Calls paint(const BarScene& scene, const BarState& state, const Palette& colours = kLightPalette) {
  RecordingCanvas canvas;
  paint_bars(scene, state, colours, canvas);
  return canvas.calls;
}

std::string line(double x1, double y1, double x2, double y2, Rgba c, const char* w) {
  char s[96];
  std::snprintf(s, sizeof s, "line %g,%g %g,%g ", x1, y1, x2, y2);
  return s + describe(c) + " w" + w;
}

// The strip call by call: the panel, the clipped tabs (fill, accent bar, title,
// close mark) and the new-document "+", then status, menu lines and the bottom
// line; the toolbar band follows.
TEST(BarPaint, TabStripInOrder) {
  BarScene scene = scene_with(2, 1000);
  scene.tabs[0].title = "a.pdf";
  scene.tabs[0].changed = true;
  scene.tabs[1].title = "b.pdf";
  scene.current_page = 2;
  scene.page_count = 12;
  scene.zoom = 1.25f;
  BarState state;
  state.hover = {K::Tab, 1};

  const Calls expected{
      "fill (0,0 1000x38) " + describe(kPanel),
      "clip (0,0 960x38)",
      "fill (0,4 220x34) " + describe(kSurface),
      "fill (0,4 220x2) " + describe(kAccent),
      "text \"● a.pdf\" (12,3 178x35) body " + describe(kText) + " leading",
      line(199, 15, 207, 23, kSecondary, "1.2"),
      line(199, 23, 207, 15, kSecondary, "1.2"),
      "fill (220,4 220x34) #FFFFFF@0.50",  // hovered
      "text \"b.pdf\" (232,3 178x35) body " + describe(kSecondary) + " leading",
      line(419, 15, 427, 23, kSecondary, "1.2"),
      line(419, 23, 427, 15, kSecondary, "1.2"),
      line(453, 19, 463, 19, kSecondary, "1.4"),
      line(458, 14, 458, 24, kSecondary, "1.4"),
      "unclip",
      "text \"3 / 12    125%\" (476,0 484x38) body " + describe(kSecondary) + " trailing",
      line(973, 14, 987, 14, kSecondary, "1.5"),
      line(973, 19, 987, 19, kSecondary, "1.5"),
      line(973, 24, 987, 24, kSecondary, "1.5"),
      "fill (0,37 1000x1) " + describe(kBorder),
      "fill (0,38 1000x36) " + describe(kSurface),
      "fill (0,73 1000x1) " + describe(kBorder),
  };
  const Calls calls = paint(scene, state);
  ASSERT_GE(calls.size(), expected.size());
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + long(expected.size())), expected);
}

// The accent bar is round(2 s) high at 4 DIP from the top, over the active tab's fill.
TEST(BarPaint, ActiveTabAccentBarAtEachScale) {
  const struct {
    double s;
    Box bar;
  } cases[] = {
      {1, {0, 4, 220, 2}},
      {1.25, {0, 5, 275, 3}},  // 2.5 rounds up
      {1.5, {0, 6, 330, 3}},
      {2, {0, 8, 440, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("s " + std::to_string(c.s));
    const Calls calls = paint(scene_with(1, 1000, c.s), BarState{});
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[3], "fill " + describe(c.bar) + " " + describe(kAccent));
  }
}

TEST(BarPaint, ToolbarButtonLooksAndTooltip) {
  BarScene scene = scene_with(1, 1000);
  const Box open{6, 41, 32, 30}, print{72, 41, 32, 30}, zoom_in{247, 41, 32, 30};
  const std::string hover_fill = "fill-round " + describe(zoom_in) + " r5 #6B7078@0.22";
  const auto has = [](const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };

  // Enabled and hovered: the backdrop, then the glyph in the text colour.
  BarState state;
  state.hover = {K::ToolbarButton, item_of(command::kZoomIn)};
  Calls calls = paint(scene, state);
  EXPECT_TRUE(has(calls, hover_fill));
  EXPECT_TRUE(has(calls, glyph_call(0xE8FF, zoom_in, kText)));
  EXPECT_TRUE(has(calls, glyph_call(0xE2C8, open, kText)));
  EXPECT_EQ(calls.end()[-1], "text \"Zoom in  (Ctrl++)\" (247,78 139x28) body #FFFFFF centre");
  EXPECT_EQ(calls.end()[-2], "fill-round (247,78 139x28) r6 #111214@0.90");

  // Disabled and hovered: no backdrop, a glyph at 45 %, and still the tooltip.
  // Printing needs a Ready document, so it is greyed while none is.
  CommandContext opening;
  opening.tab_count = 1;
  scene.commands = table_states(opening);
  state.hover = {K::ToolbarButton, item_of(command::kPrint)};
  calls = paint(scene, state);
  EXPECT_FALSE(has(calls, "fill-round " + describe(print) + " r5 #6B7078@0.22"));
  EXPECT_TRUE(has(calls, glyph_call(0xE8AD, print, rgb_hex(0x6B7078, 0.45f))));
  EXPECT_EQ(calls.end()[-1], "text \"Print  (Ctrl+P)\" (72,78 125x28) body #FFFFFF centre");

  // Plain characters stay text in the body format.
  const Box numbers = layout_toolbar(1000, 1).buttons[21].box;
  ASSERT_EQ(layout_toolbar(1000, 1).buttons[21].item, item_of(command::kPageNumbers));
  EXPECT_TRUE(has(calls, "text \"#\" " + describe(numbers) + " body #6B7078@0.45 centre"));

  // Nothing hovered: no tooltip, the toolbar's last call is a glyph.
  calls = paint(scene, BarState{});
  EXPECT_EQ(calls.back().rfind("text ", 0), 0u);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("fill-round", 0) == 0; }),
            0);
}

// An active button gets the accent backdrop whatever its glyph's colour.
TEST(BarPaint, ActiveButtonBackdrop) {
  BarScene scene = scene_with(1, 1000);
  scene.find_open = true;
  const Box find{181, 41, 32, 30};
  const Calls calls = paint(scene, BarState{});
  EXPECT_NE(
      std::find(calls.begin(), calls.end(), "fill-round " + describe(find) + " r5 #E5484D@0.20"),
      calls.end());
}

TEST(BarPaint, StatusOnlyWhenItFitsBeforeTheMenuButton) {
  const struct {
    const char* name;
    size_t tabs;
    double width;
    bool ready, shown;
  } cases[] = {
      {"room to spare", 1, 1000, true, true},
      {"five 72-DIP tabs leave 164 pixels", 5, 600, true, true},
      {"six leave 92, less than the text's 98", 6, 600, true, false},
      {"active tab not ready", 1, 1000, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BarScene scene = scene_with(c.tabs, c.width);
    scene.tabs[0].ready = c.ready;
    scene.current_page = 2;
    scene.page_count = 12;
    scene.zoom = 1.25f;
    const Calls calls = paint(scene, BarState{});
    const bool shown = std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
      return call.find("3 / 12    125%") != std::string::npos;
    });
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(BarPaint, BackgroundTabsShowHitsDotOrCloseOnHover) {
  BarScene scene = scene_with(3, 1000);
  scene.tabs[1].search_hits = true;
  scene.tabs[2].search_hits = true;
  BarState state;
  state.hover = {K::TabClose, 2};
  const Calls calls = paint(scene, state);
  // Tab 1 (x 220..440): the dot centred where its close button would be.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "fill-round (420,16 6x6) r3 #FFB020"),
            calls.end());
  // Tab 2 (x 440..660) is hovered on its close button: the square, then the ×.
  const auto square =
      std::find(calls.begin(), calls.end(), "fill-round (634,10 18x18) r4 #6B7078@0.30");
  ASSERT_NE(square, calls.end());
  EXPECT_EQ(square[1], line(639, 15, 647, 23, kSecondary, "1.2"));
}

TEST(BarPaint, TitlesAreTrimmedToTheirTab) {
  BarScene scene = scene_with(5, 700);  // 90-pixel tabs: titles get 90 - 12 - 26 - 4 = 48
  scene.tabs[0].title = "quarterly-report.pdf";
  const Calls calls = paint(scene, BarState{});
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "text \"qua…\" (12,3 48x35) body " + describe(kText) + " leading"),
            calls.end());
}

TEST(BarPaint, NoToolbarWithoutTabsAndNothingInPresentation) {
  const Calls empty = paint(scene_with(0, 1000), BarState{});
  ASSERT_FALSE(empty.empty());
  EXPECT_EQ(empty.back(), "fill (0,37 1000x1) " + describe(kBorder));  // the strip ends the bars
  EXPECT_TRUE(paint(presentation(), BarState{}).empty());

  // The dark palette only swaps roles.
  const Calls dark = paint(scene_with(0, 1000), BarState{}, kDarkPalette);
  EXPECT_EQ(dark.front(), "fill (0,0 1000x38) #26272B");
}

// ---- reading App --------------------------------------------------------------------------

TEST(BarScene, ReadsTabsStatusAndPanesFromApp) {
  auto queue = std::make_shared<EngineQueue>();
  auto channel = std::make_shared<EventChannel>();
  testing::FakeHost host;
  MemorySettingsStore settings;
  App app{queue, channel, host, settings};
  app.set_client(1000, 714, 1);
  for (const char* path : {"/d/first.pdf", "/d/second.pdf"}) {
    app.open_file(path);
    channel->push(DocumentOpened{std::vector<PageSize>(12, PageSize{400, 497}),
                                 app.tabs().back()->doc_id, 0, false});
    app.drain_engine_events();
  }
  app.set_zoom_factor(1.25f);
  app.go_to_page(2);

  const BarScene scene = bar_scene(app, 1000, 714);
  ASSERT_EQ(scene.tabs.size(), 2u);
  EXPECT_EQ(scene.tabs[0].title, "first.pdf");
  EXPECT_EQ(scene.tabs[1].title, "second.pdf");
  EXPECT_EQ(scene.active, *app.active_index());
  EXPECT_TRUE(scene.tabs[scene.active].ready);
  EXPECT_EQ(status_text(scene.current_page, scene.page_count, scene.zoom), "3 / 12    125%");
  // The commands in the states App gives them: two tabs enable side by side.
  for (CommandId id = kFirstCommand; id <= kLastCommand; ++id)
    EXPECT_EQ(scene.commands[id], app.command_state(id)) << id;
  EXPECT_TRUE(scene.commands[command::kSideBySide].enabled);
  ASSERT_EQ(scene.panes.size(), 1u);
  EXPECT_EQ(scene.panes[0].rect, (Box{0, 74, 1000, 640}));
  EXPECT_EQ(scene.side_panel_width, 0);

  // The pointer lands where the frame drew: the active tab's close button, a
  // tall document's scroll zone.
  EXPECT_EQ(hit_test(scene, 414, 10), (HoverRegion{K::TabClose, 1}));
  EXPECT_EQ(hit_test(scene, 995, 400), (HoverRegion{K::VerticalScrollBar, scene.active}));
}

// Twelve tabs in a 600-pixel window overflow the strip: the one just opened,
// active, still sits whole left of the menu button, titled and clickable.
TEST(BarScene, ManyTabsInANarrowWindowKeepTheActiveOneInTheStrip) {
  testing::AppHarness harness;
  App& app = harness.app;
  app.set_client(600, 714, 1);
  for (int i = 0; i < 12; ++i) harness.open_ready("/d/doc" + std::to_string(i) + ".pdf", 1);
  BarScene scene = bar_scene(app, 600, 714);
  ASSERT_EQ(scene.active, 11u);
  // 72-pixel tabs slid so the last ends at 560: it spans 488..560.
  EXPECT_EQ(hit_test(scene, 490, 33), (HoverRegion{K::Tab, 11}));
  EXPECT_EQ(hit_test(scene, 486, 33), (HoverRegion{K::Tab, 10}));
  const Calls calls = paint(scene, BarState{});
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
    return call.rfind("text \"", 0) == 0 && call.find("(500,3 30x35)") != std::string::npos;
  }));

  app.activate_tab(0);
  scene = bar_scene(app, 600, 714);
  EXPECT_EQ(hit_test(scene, 10, 33), (HoverRegion{K::Tab, 0}));
}

// While the bar is open the Find button shows pressed in, and a background tab
// whose document has hits shows the dot where its close button would be; the
// active tab shows its close button as always. Closing the bar clears both.
TEST(BarScene, ShowsTheSearchInTheToolbarAndTheStrip) {
  testing::AppHarness harness;
  App& app = harness.app;
  app.set_client(1000, 714, 1);
  for (const char* path : {"/d/first.pdf", "/d/second.pdf", "/d/third.pdf"})
    harness.open_ready(path, 12);
  app.run_command(command::kFind);
  app.text_typed(u"total");
  const auto find = std::get<StartFind>(harness.pushed().back());
  const FindHit hit{RectF{10, 10, 30, 12}};
  harness.deliver(FindHits{find.generation, 1, 4, {hit}});  // first.pdf, in the background
  harness.deliver(FindHits{find.generation, 3, 0, {hit}});  // third.pdf, active
  for (DocId doc : {3u, 1u, 2u}) harness.deliver(FindFinished{find.generation, doc});

  const ToolbarItem& find_button = toolbar_items()[item_of(command::kFind)];
  BarScene scene = bar_scene(app, 1000, 714);
  EXPECT_TRUE(scene.find_open);
  EXPECT_TRUE(toolbar_button_state(find_button, scene.commands, scene.tabs.size(), scene.find_open,
                                   scene.comparing)
                  .active);
  ASSERT_EQ(scene.tabs.size(), 3u);
  EXPECT_EQ(scene.active, 2u);
  EXPECT_TRUE(scene.tabs[0].search_hits);
  EXPECT_FALSE(scene.tabs[1].search_hits);
  const std::string first_dot = "fill-round (200,16 6x6) r3 #FFB020";
  const std::string second_dot = "fill-round (420,16 6x6) r3 #FFB020";
  Calls calls = paint(scene, BarState{});
  EXPECT_NE(std::find(calls.begin(), calls.end(), first_dot), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), second_dot), calls.end());
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& call) { return call.find("#FFB020") != std::string::npos; }),
            1);

  app.key_pressed(testing::chord(key::kEscape));
  scene = bar_scene(app, 1000, 714);
  EXPECT_FALSE(scene.find_open);
  EXPECT_FALSE(toolbar_button_state(find_button, scene.commands, scene.tabs.size(), scene.find_open,
                                   scene.comparing)
                  .active);
  EXPECT_FALSE(scene.tabs[0].search_hits);
  calls = paint(scene, BarState{});
  EXPECT_EQ(std::find(calls.begin(), calls.end(), first_dot), calls.end());
}

}  // namespace
}  // namespace brisvel
