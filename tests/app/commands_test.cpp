/*
 * Checks the command table and everything derived from it: each id's route, labels and their
 * translations, the enable and check rules for a given CommandContext, the gate that keeps unbuilt
 * commands off, dialog texts and file filters, and the menus built from table states. The helpers
 * enumerate every id from kFirstCommand to kLastCommand and build contexts step by step. Most
 * tests compare the set of ids a context enables or checks against an expected set. The menu tests
 * flatten a MenuModel into a one-line string so a whole menu's order can be compared at once.
 */
#include "app/commands.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/menu_model.h"
#include "i18n/catalogue.h"

namespace brisvel {
namespace {

using namespace command;

// The loop runs through kLastCommand inclusive, so the set holds kLastCommand - kFirstCommand + 1
// ids, with kNoAction among them.
std::set<CommandId> all_ids() {
  std::set<CommandId> ids;
  for (CommandId id = kFirstCommand; id <= kLastCommand; ++id) ids.insert(id);
  return ids;
}

// Commands a menu or the toolbar shows (the others are keys or internal).
bool labelled(CommandId id) { return !command_info(id)->english.empty(); }

// Uses rule_state, not command_state, so unbuilt commands still count when their rule holds.
// Unlabelled ids such as tab switching are left out, so the expected sets below list only menu and
// toolbar commands.
std::set<CommandId> enabled_labelled(const CommandContext& context) {
  std::set<CommandId> out;
  for (CommandId id : all_ids())
    if (labelled(id) && rule_state(id, context).enabled) out.insert(id);
  return out;
}

// One tab that is Ready; every other field keeps its default, which the CheckMarks test shows
// means continuous view and fit width.
CommandContext ready_tab() {
  CommandContext c;
  c.tab_count = 1;
  c.active_ready = true;
  return c;
}

// A context in which every rule that can be satisfied is.
CommandContext everything_on() {
  // Two tabs are set because the rows below need tab_count 2 to enable kSideBySide.
  CommandContext c = ready_tab();
  c.tab_count = 2;
  c.text_selected = true;
  c.undo_depth = 3;
  c.comparison_shown = true;
  c.side_by_side = true;
  return c;
}

// Routes come from the explicit window list: kNoAction routes to None, and any other id routes to
// Window if it is in the list and to App otherwise. For example, id 19 goes to Window and id 3 to
// App.
TEST(CommandTableTest, RoutesFollowTheWindowAndAppLists) {
  const std::set<CommandId> window{1,  2,  19, 20, 21, 30, 31, 32, 44, 45, 49,
                                   50, 54, 56, 60, 61, 63, 69, 70, 71, 72};
  for (CommandId id : all_ids()) {
    SCOPED_TRACE(id);
    EXPECT_EQ(command_info(id)->id, id);
    const CommandRoute expected = id == kNoAction       ? CommandRoute::None
                                  : window.contains(id) ? CommandRoute::Window
                                                        : CommandRoute::App;
    EXPECT_EQ(command_route(id), expected);
    // Only the output step and the no-op are refused from outside.
    EXPECT_EQ(accepts_posted_command(id), id != kOutputStep && id != kNoAction);
    // Every table id is expected to commit a pending live edit before running, except kFontMenu
    // and kColourDialog.
    EXPECT_EQ(commits_live_edit_first(id), id != kFontMenu && id != kColourDialog);
  }
  // These ids are outside the table. Each lookup yields null, None, false and a default
  // CommandState, even in a context where every rule holds.
  for (CommandId outside : {0u, 73u, 0xFFFFu}) {
    EXPECT_EQ(command_info(outside), nullptr);
    EXPECT_EQ(command_route(outside), CommandRoute::None);
    EXPECT_FALSE(accepts_posted_command(outside));
    EXPECT_EQ(command_state(outside, everything_on()), CommandState{});
  }
}

TEST(CommandTableTest, EveryShownLabelIsTranslated) {
  // The translation tables are keyed by the English text, so a label that is
  // not in the catalogue silently stays English in eight languages.
  auto in_catalogue = [](std::string_view english) {
    // A linear search by exact string_view equality, so a label differing only in spacing or
    // punctuation counts as missing.
    return std::find(kMessageCatalogue.begin(), kMessageCatalogue.end(), english) !=
           kMessageCatalogue.end();
  };
  for (const CommandInfo& info : command_table()) {
    if (info.english.empty()) continue;
    EXPECT_TRUE(in_catalogue(info.english)) << info.id << " " << info.english;
    // Every labelled entry must also carry its own Korean text.
    EXPECT_FALSE(info.korean.empty()) << info.id;
  }
  // Submenu titles are not commands, so they are checked separately. An empty context is enough
  // because labels do not depend on state.
  for (const MenuItem& item : build_context_menu(table_states({})).items) {
    if (item.kind != MenuItem::Kind::Submenu) continue;
    EXPECT_TRUE(in_catalogue(item.label)) << item.label;
  }
}

TEST(CommandRulesTest, WhatEachSituationEnables) {
  // Enabled in every row, even with no tab open.
  const std::set<CommandId> always{kOpen, kFullScreen, kCheckUpdates, kAbout, kMergeFiles};
  auto with = [](std::set<CommandId> base, std::initializer_list<CommandId> more) {
    base.insert(more);
    return base;
  };
  auto without = [](std::set<CommandId> base, std::initializer_list<CommandId> less) {
    for (CommandId id : less) base.erase(id);
    return base;
  };

  // Everything a Ready tab alone enables: all but the side-by-side pair and the
  // items with a condition of their own.
  std::set<CommandId> ready;
  for (CommandId id : all_ids())
    if (labelled(id)) ready.insert(id);
  // The removed ids each need something beyond a Ready tab: a selection, undo depth, a comparison,
  // or a second tab.
  ready = without(ready, {kCopy, kHighlight, kUnderline, kStrikethrough, kUndo, kSideBySide,
                          kScrollTogether, kNextDifference, kPreviousDifference});

  CommandContext none;
  CommandContext opening;
  opening.tab_count = 1;
  CommandContext stale = opening;  // a selection or undo depth left on a tab that is not Ready
  stale.text_selected = true;
  stale.undo_depth = 2;
  stale.comparison_shown = true;
  CommandContext selected = ready_tab();
  selected.text_selected = true;
  CommandContext undoable = ready_tab();
  undoable.undo_depth = 1;
  CommandContext comparing = ready_tab();
  comparing.comparison_shown = true;
  // A second tab enables kSideBySide even when neither tab is Ready. The Ready-only items still
  // stay off.
  CommandContext two_opening = opening;
  two_opening.tab_count = 2;
  CommandContext two_ready = ready_tab();
  two_ready.tab_count = 2;
  CommandContext split = two_ready;
  split.side_by_side = true;

  const struct {
    const char* name;
    CommandContext context;
    std::set<CommandId> enabled;
  } rows[] = {
      {"no tab", none, always},
      {"a tab still opening", opening, with(always, {kCloseTab})},
      {"not Ready wins over selection, undo and comparison", stale, with(always, {kCloseTab})},
      {"Ready, nothing selected", ready_tab(), ready},
      {"Ready with a selection", selected,
       with(ready, {kCopy, kHighlight, kUnderline, kStrikethrough})},
      {"Ready with something to undo", undoable, with(ready, {kUndo})},
      {"Ready while comparing", comparing, with(ready, {kNextDifference, kPreviousDifference})},
      {"two tabs, neither Ready", two_opening, with(always, {kCloseTab, kSideBySide})},
      {"two Ready tabs", two_ready, with(ready, {kSideBySide})},
      {"side by side", split, with(ready, {kSideBySide, kScrollTogether})},
  };
  // SCOPED_TRACE names the row, so a failing set comparison shows which situation broke.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(enabled_labelled(row.context), row.enabled);
  }

  // The unlabelled ones: tab switching needs a tab, 46 never runs.
  EXPECT_FALSE(rule_state(kNextTab, none).enabled);
  // A single tab is enough for tab switching, even before it is Ready.
  EXPECT_TRUE(rule_state(kPreviousTab, opening).enabled);
  // Stays off even when every satisfiable condition is met.
  EXPECT_FALSE(rule_state(kNoAction, everything_on()).enabled);
}

TEST(CommandRulesTest, CheckMarks) {
  // Scans all ids, labelled or not, so any stray check mark on a key-only command would show up.
  auto checked = [](const CommandContext& c) {
    std::set<CommandId> out;
    for (CommandId id : all_ids())
      if (rule_state(id, c).checked) out.insert(id);
    return out;
  };
  CommandContext none;
  none.view_mode = ViewMode::TwoPages;  // leftovers without a document show nothing
  none.zoom_mode = ZoomMode::FitPage;
  EXPECT_EQ(checked(none), (std::set<CommandId>{}));

  CommandContext c = ready_tab();
  // With nothing changed, a Ready tab's defaults check exactly these two items.
  EXPECT_EQ(checked(c), (std::set<CommandId>{kContinuous, kFitWidth}));
  c.view_mode = ViewMode::SinglePage;
  c.zoom_mode = ZoomMode::Free;
  // A Free zoom checks no zoom item at all, so only the view mode's item remains.
  EXPECT_EQ(checked(c), (std::set<CommandId>{kSinglePage}));
  c.view_mode = ViewMode::TwoPages;
  c.zoom_mode = ZoomMode::FitPage;
  c.thumbnails_shown = true;
  // window_not_normal is what checks kFullScreen.
  c.window_not_normal = true;
  EXPECT_EQ(checked(c), (std::set<CommandId>{kTwoPages, kFitPage, kThumbnails, kFullScreen}));

  CommandContext panel = ready_tab();
  panel.bookmarks_shown = true;
  panel.side_by_side = true;
  panel.scroll_together = true;
  EXPECT_EQ(checked(panel), (std::set<CommandId>{kContinuous, kFitWidth, kBookmarks, kSideBySide,
                                                 kScrollTogether}));

  // Each tool command checks itself and nothing else.
  for (CommandId tool : {kPen, kRectangle, kEllipse, kNote, kEditText, kAddText, kRedact,
                         kInsertImage, kFormFields, kCrop}) {
    CommandContext t = ready_tab();
    // The zoom is set to Free so that only kContinuous and the tool itself stay checked.
    t.zoom_mode = ZoomMode::Free;
    t.tool_command = tool;
    EXPECT_EQ(checked(t), (std::set<CommandId>{kContinuous, tool})) << tool;
  }
  // A markup is an action, not a tool that stays on.
  CommandContext markup = ready_tab();
  markup.tool_command = kHighlight;
  EXPECT_FALSE(rule_state(kHighlight, markup).checked);
}

TEST(CommandRulesTest, UnbuiltCommandsAreNeverEnabled) {
  const CommandContext on = everything_on();
  size_t built = 0;
  for (CommandId id : all_ids()) {
    SCOPED_TRACE(id);
    // The gate overrides the rule: an unbuilt command reports a default state even though
    // everything_on meets its rule.
    if (!command_built(id)) {
      EXPECT_EQ(command_state(id, on), CommandState{});
      continue;
    }
    ++built;
    // A built command obeys exactly its rule.
    EXPECT_EQ(command_state(id, on), rule_state(id, on));
    // Because everything_on meets every rule, each built command must also come out enabled.
    EXPECT_TRUE(command_state(id, on).enabled);
  }
  EXPECT_FALSE(command_built(kNoAction));
  // Opening, closing, the view commands, tab switching and About work now.
  for (CommandId id : {kOpen, kCloseTab, kContinuous, kSinglePage, kTwoPages, kZoomIn, kZoomOut,
                       kFitWidth, kFitPage, kActualSize, kNextTab, kPreviousTab, kAbout, kThumbnails,
                       kBookmarks, kAddBookmark, kRenameBookmark, kDeleteBookmark})
    EXPECT_TRUE(command_built(id)) << id;
  // Guards against the loop passing vacuously if nothing were built.
  EXPECT_GT(built, 0u);
}

TEST(CommandTextTest, DiscardQuestion) {
  // A count of 1 uses the singular sentence. Larger counts use the plural and append the number in
  // parentheses, for example "(2)".
  EXPECT_EQ(confirm_discard_text(1),
            "This document has changes that are not saved.\n\n"
            "Close without saving? To save, choose No and press Ctrl+S.");
  EXPECT_EQ(confirm_discard_text(2),
            "Some documents have changes that are not saved. (2)\n\n"
            "Close without saving? To save, choose No and press Ctrl+S.");
  EXPECT_EQ(command_label(kOpen), "Open…");
  // An unlabelled command gives an empty label rather than failing.
  EXPECT_EQ(command_label(kNextTab), "");
}

TEST(CommandTextTest, DialogFiltersMatchEitherCase) {
  // Splits the patterns on single spaces and tries each with fnmatch using flags 0, which is
  // case-sensitive. Matching either case must therefore come from bracket patterns such as [pP].
  auto matches = [](const FileFilter& filter, const char* name) {
    std::string patterns = filter.patterns;
    size_t start = 0;
    // Using <= makes the last piece run when there is no trailing space. After it, start becomes
    // size + 1 and the loop ends.
    while (start <= patterns.size()) {
      size_t end = patterns.find(' ', start);
      if (end == std::string::npos) end = patterns.size();
      if (fnmatch(patterns.substr(start, end - start).c_str(), name, 0) == 0) return true;
      start = end + 1;
    }
    return false;
  };
  for (const char* name : {"a.pdf", "REPORT.PDF", "Mixed.Pdf"})
    EXPECT_TRUE(matches(pdf_filter(), name));
  // The patterns are anchored at the end of the name, so "a.pdf.part" fails. A name without a dot
  // does not match *.pdf either.
  for (const char* name : {"a.pdf.part", "pdf", "a.txt"}) EXPECT_FALSE(matches(pdf_filter(), name));
  for (const char* name : {"s.png", "S.JPG", "s.Jpeg"}) EXPECT_TRUE(matches(image_filter(), name));
  EXPECT_FALSE(matches(image_filter(), "s.gif"));
  EXPECT_TRUE(matches(all_files_filter(), "README"));  // no dot needed
  EXPECT_TRUE(matches(text_filter(), "NOTES.TXT"));
  // The Qt form is the description followed by the patterns in parentheses.
  EXPECT_EQ(pdf_filter().qt_filter(), "PDF documents (*.[pP][dD][fF])");

  EXPECT_TRUE(open_dialog_setup(kOpen).multiple);
  EXPECT_TRUE(open_dialog_setup(kMergeFiles).multiple);
  EXPECT_FALSE(open_dialog_setup(kInsertPdf).multiple);
  // Inserting a PDF offers two filters and allows only one file, unlike Open and Merge.
  EXPECT_EQ(open_dialog_setup(kInsertPdf).filters.size(), 2u);
  ASSERT_EQ(open_dialog_setup(kInsertImage).filters.size(), 1u);
  EXPECT_EQ(open_dialog_setup(kInsertImage).filters[0].patterns, image_filter().patterns);
}

// The menu as a line: ids, "|" for separators, Name[...] for sub-menus.
std::string shape(const std::vector<MenuItem>& items) {
  // Items are joined by single spaces, and submenus recurse into their brackets. For example, a
  // submenu holding 5, a separator and 6 prints as View[5 | 6].
  std::string out;
  for (const MenuItem& item : items) {
    if (!out.empty()) out += ' ';
    switch (item.kind) {
      case MenuItem::Kind::Separator: out += '|'; break;
      case MenuItem::Kind::Command: out += std::to_string(item.command); break;
      case MenuItem::Kind::Submenu: out += item.label + "[" + shape(item.children) + "]"; break;
    }
  }
  return out;
}

// A depth-first search that returns the first command item with the id. The pointer refers into
// `items`, so it is valid only while that menu lives.
const MenuItem* find_item(const std::vector<MenuItem>& items, CommandId id) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::Command && item.command == id) return &item;
    // Recurses into every item's children, not only submenus, and a match found there is returned
    // at once.
    if (const MenuItem* inner = find_item(item.children, id)) return inner;
  }
  return nullptr;
}

TEST(MenuModelTest, ContextMenuOrder) {
  // Pins the full order: numbers are command ids and "|" marks separators. Some ids, such as 43,
  // appear under two submenus.
  EXPECT_EQ(shape(build_context_menu(table_states({})).items),
            "1 44 21 2 | 3 4 | "
            "View[5 6 7 | 10 11 12 8 9 | 22 23 | 13 14 | 15 16] "
            "Annotate[36 37 38 | 39 40 41 42 | 43] "
            "Edit[47 48 62 49 68 | 50 51 52 | 43] "
            "Organize pages[24 25 | 26 27 28 | 67 69 | 30 29 | 31 32] "
            "Convert[33 34 35] "
            "Document tools[53 54 | 63 64 | 55 56 | 57 58 59] "
            "| 19 20");
  // The bookmark menu has no separators or submenus.
  EXPECT_EQ(shape(build_bookmark_menu(table_states({})).items), "64 65 66");
}

TEST(MenuModelTest, ItemsCarryStateAndShortcutText) {
  CommandContext c = ready_tab();
  c.view_mode = ViewMode::TwoPages;
  // The menu carries the state computed from `c`, so TwoPages must come out checked below.
  const MenuModel menu = build_context_menu(table_states(c));

  const MenuItem* open = find_item(menu.items, kOpen);
  ASSERT_TRUE(open);
  // text() joins the label and the shortcut with a tab.
  EXPECT_EQ(open->text(), "Open…\tCtrl+O");
  EXPECT_TRUE(open->enabled);
  EXPECT_FALSE(open->checkable);

  const MenuItem* two = find_item(menu.items, kTwoPages);
  ASSERT_TRUE(two);
  EXPECT_TRUE(two->checkable && two->checked && two->enabled);
  const MenuItem* single = find_item(menu.items, kSinglePage);
  EXPECT_TRUE(single->checkable && !single->checked);

  // Shown but greyed until its feature exists, whatever the rule says.
  const MenuItem* print = find_item(menu.items, kPrint);
  ASSERT_TRUE(print);
  // The item's enabled flag follows command_built for print, whatever its rule says.
  EXPECT_EQ(print->enabled, command_built(kPrint));
  // With no shortcut, text() is the label alone, with no trailing tab.
  EXPECT_EQ(find_item(menu.items, kScrollTogether)->text(), "Scroll together");

  // No tab: the view items are greyed, closing too.
  const MenuModel empty = build_context_menu(table_states({}));
  EXPECT_FALSE(find_item(empty.items, kTwoPages)->enabled);
  EXPECT_FALSE(find_item(empty.items, kCloseTab)->enabled);
  EXPECT_TRUE(find_item(empty.items, kAbout)->enabled);
}

TEST(MenuModelTest, AmpersandsAreShownNotTakenAsMnemonics) {
  // Each ampersand is doubled, so "&&" becomes four, and text without one is unchanged.
  EXPECT_EQ(escape_mnemonics("Save & close"), "Save && close");
  EXPECT_EQ(escape_mnemonics("&&"), "&&&&");
  EXPECT_EQ(escape_mnemonics("Fit page"), "Fit page");
}

}  // namespace
}  // namespace brisvel
