// The side panel in the window's state: its modes and setting, the thumbnail
// list (renders, clicks, dragging a page), and the bookmark tree with its edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "app/features/side_panel/side_panel_feature.h"
#include "fake_host.h"
#include "snapshot_state.h"
#include "view/render_kind.h"

namespace brisvel {
namespace {

using testing::AppHarness;
using testing::chord;

// The client height is also used below to work out how tall the list is.
constexpr double kClientWidth = 1000, kClientHeight = 800;

struct Panel : AppHarness {
  Panel() { app.set_client(kClientWidth, kClientHeight, 1); }
  SidePanelFeature& panel() { return *app.feature<SidePanelFeature>(); }
  DocId doc() { return app.active_tab()->doc_id; }
  // The thumbnail and bookmark lists start 36 points below the top of the panel area.
  double list_top() { return app.side_panel_area().y + 36; }
  // A point on thumbnail `page` of a panel scrolled to the top (600 x 800 pages:
  // each thumbnail is 136 x 181 with 30 below, starting at 10).
  double thumbnail_y(uint32_t page) { return list_top() + 10 + page * 211.0 + 90; }
  void open_bookmarks(std::vector<OutlineItem> items) {
    app.run_command(command::kBookmarks);
    deliver(OutlineLoaded{doc(), std::move(items)});
  }
  std::string state() { return snapshot_state(app); }
};

// Wrapping both sides in newlines matches whole lines only. The first line matches, and
// "bookmarks: 4" cannot match "bookmarks: 40".
bool has_line(const std::string& report, const std::string& line) {
  return ("\n" + report).find("\n" + line + "\n") != std::string::npos;
}

std::vector<OutlineItem> book() {
  // Each item is title, level, 0-based page: two level-1 sections under Ch1, then Ch2 on page 8.
  return {{"Ch1", 0, 1}, {"1.1", 1, 2}, {"1.2", 1, 4}, {"Ch2", 0, 8}};
}

TEST(SidePanel, CommandsSwitchModesAndRememberThem) {
  Panel f;
  f.open_ready("/d/a.pdf", 10);
  EXPECT_EQ(f.app.panes().front().rect.x, 0);
  EXPECT_TRUE(has_line(f.state(), "panel: closed")) << f.state();

  // Each step runs a command and checks four things: the mode, the value stored under kSide (0
  // closed, 1 thumbnails, 2 bookmarks), the report line and the pane offset. Repeating the command
  // of the open mode closes the panel; the other command switches modes.
  struct Step {
    CommandId command;
    SidePanelMode mode;
    uint32_t setting;
    const char* line;
  } steps[] = {
      {command::kThumbnails, SidePanelMode::Pages, 1, "panel: thumbnails"},
      {command::kBookmarks, SidePanelMode::Bookmarks, 2, "panel: bookmarks"},
      {command::kBookmarks, SidePanelMode::Hidden, 0, "panel: closed"},
      {command::kBookmarks, SidePanelMode::Bookmarks, 2, "panel: bookmarks"},
      {command::kThumbnails, SidePanelMode::Pages, 1, "panel: thumbnails"},
      {command::kThumbnails, SidePanelMode::Hidden, 0, "panel: closed"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    f.app.run_command(step.command);
    EXPECT_EQ(f.panel().mode(), step.mode);
    EXPECT_EQ(f.settings.read_u32(setting::kSide), step.setting);
    EXPECT_TRUE(has_line(f.state(), step.line)) << f.state();
    // While the panel is shown, the document pane starts 188 points in.
    EXPECT_EQ(f.app.panes().front().rect.x, step.mode == SidePanelMode::Hidden ? 0 : 188);
  }
  // The outline was asked for once, the first time the bookmarks showed.
  EXPECT_EQ(f.requests_of<LoadOutline>().size(), 1u);
  // F4 and Shift+F4 are the same two commands.
  f.app.key_pressed(chord(key::f(4)));
  EXPECT_EQ(f.panel().mode(), SidePanelMode::Pages);
  f.app.key_pressed(chord(key::f(4), modifier::kShift));
  EXPECT_EQ(f.panel().mode(), SidePanelMode::Bookmarks);
  f.app.key_pressed(chord(key::f(4)));
  ASSERT_EQ(f.panel().mode(), SidePanelMode::Pages);

  // A narrow window hides the panel but keeps its mode.
  f.app.set_client(500, 800, 1);
  EXPECT_EQ(f.app.side_panel_area().w, 0);
  EXPECT_EQ(f.panel().mode(), SidePanelMode::Pages);
}

TEST(SidePanel, TheSettingChoosesTheModeAtStart) {
  struct Case {
    uint32_t stored;
    SidePanelMode mode;
  } cases[] = {{1, SidePanelMode::Pages}, {2, SidePanelMode::Bookmarks}, {0, SidePanelMode::Hidden},
               {7, SidePanelMode::Hidden}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The App is built by hand so the setting is already in the store when the constructor reads
    // it.
    auto queue = std::make_shared<EngineQueue>();
    auto channel = std::make_shared<EventChannel>();
    testing::FakeHost host;
    MemorySettingsStore settings;
    settings.write_u32(setting::kSide, c.stored);
    App app(queue, channel, host, settings);
    EXPECT_EQ(app.feature<SidePanelFeature>()->mode(), c.mode);
  }
}

TEST(SidePanel, ThumbnailsAreRenderedForTheListInView) {
  Panel f;
  f.open_ready("/d/a.pdf", 200);
  f.wished();
  f.app.run_command(command::kThumbnails);
  std::vector<uint32_t> pages;
  for (const RenderItem& item : f.wished())
    if (render_kind(item) == RenderKind::Thumbnail) pages.push_back(item.page);
  ASSERT_FALSE(pages.empty());
  // The list shows about four thumbnails; nothing far down the document is asked for.
  EXPECT_LT(*std::max_element(pages.begin(), pages.end()), 20u);
  EXPECT_EQ(*std::min_element(pages.begin(), pages.end()), 0u);
}

TEST(SidePanel, TheCurrentThumbnailIsKeptInView) {
  Panel f;
  f.open_ready("/d/a.pdf", 200);
  f.app.run_command(command::kThumbnails);
  EXPECT_EQ(f.panel().active_panel_tab()->side_scroll, 0);
  f.app.go_to_page(100);
  const double scroll = f.panel().active_panel_tab()->side_scroll;
  const double list_height = kClientHeight - f.app.side_panel_area().y - 36;
  // Page 100's thumbnail starts a third of the way down the list.
  EXPECT_DOUBLE_EQ(scroll, std::round(10 + 100 * 211.0 - list_height / 3));
  // The wheel scrolls the list and nothing else.
  const uint32_t page = f.app.active_tab()->view.current_page;
  // x = 50 is inside the 188-point panel, so one notch (-120) moves only the list, by 96 points.
  f.app.wheel(0, -120, 50, 400);
  EXPECT_EQ(f.panel().active_panel_tab()->side_scroll, scroll + 96);
  EXPECT_EQ(f.app.active_tab()->view.current_page, page);
}

TEST(SidePanel, AClickGoesToThePageAndADragMovesIt) {
  Panel f;
  f.open_ready("/d/a.pdf", 10);
  f.app.run_command(command::kThumbnails);
  f.pushed();
  {
    SCOPED_TRACE("a click, moving less than the drag threshold");
    // The pointer moves 5 points, below the drag threshold, so the release counts as a click on
    // thumbnail 3.
    f.app.pointer_pressed(90, f.thumbnail_y(3));
    f.app.pointer_moved(90, f.thumbnail_y(3) + 5);
    f.app.pointer_released(90, f.thumbnail_y(3) + 5);
    EXPECT_EQ(f.app.active_tab()->view.current_page, 3u);
    EXPECT_TRUE(f.requests_of<MovePage>().empty());
  }
  {
    SCOPED_TRACE("dragged right below its own gap: nothing moves");
    f.app.pointer_pressed(90, f.thumbnail_y(1));
    // The release is 150 points into page 1's 211-point stride, so the drop stays next to page 1
    // itself and no MovePage is sent.
    f.app.pointer_moved(90, f.thumbnail_y(1) + 60);
    f.app.pointer_released(90, f.thumbnail_y(1) + 60);
    EXPECT_TRUE(f.requests_of<MovePage>().empty());
  }
  {
    SCOPED_TRACE("page 1 dropped below page 2: it becomes page 2, bookmarks follow");
    // The outline is loaded first so the move has bookmarks whose pages it must remap.
    f.app.run_command(command::kBookmarks);
    f.deliver(OutlineLoaded{f.doc(), book()});
    // Back at the top, so the list shows its start when it comes back.
    f.app.go_to_page(0);
    f.app.run_command(command::kThumbnails);
    ASSERT_EQ(f.panel().active_panel_tab()->side_scroll, 0);
    f.pushed();
    f.app.pointer_pressed(90, f.thumbnail_y(1));
    // The release lies in page 2's stride past its middle, so page 1 is placed after page 2. That
    // gives from 1 to 2, and the bookmark pages 1 and 2 swap.
    f.app.pointer_moved(90, f.thumbnail_y(2) + 60);
    f.app.pointer_released(90, f.thumbnail_y(2) + 60);
    const auto moves = f.requests_of<MovePage>();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].from, 1u);
    EXPECT_EQ(moves[0].to, 2u);
    const std::vector<OutlineItem>& outline = *f.panel().active_panel_tab()->outline;
    EXPECT_EQ(outline[0].page, 2);  // Ch1 went with its page
    EXPECT_EQ(outline[1].page, 1);  // 1.1's page moved up
  }
}

TEST(SidePanel, MovingAPageOfARestrictedDocumentIsRefused) {
  Panel f;
  // Only the print and copy bits are granted, so dragging a page is refused with the password
  // toast.
  f.open_ready("/d/a.pdf", 10, permission::kPrint | permission::kCopy);
  f.app.run_command(command::kThumbnails);
  f.pushed();
  f.app.pointer_pressed(90, f.thumbnail_y(0));
  f.app.pointer_moved(90, f.thumbnail_y(3));
  f.app.pointer_released(90, f.thumbnail_y(3));
  EXPECT_TRUE(f.requests_of<MovePage>().empty());
  EXPECT_EQ(f.app.toast(), "This document is restricted from this action by a password");
}

TEST(SidePanel, BookmarksListGoAndCount) {
  Panel f;
  f.open_ready("/d/a.pdf", 10);
  f.app.run_command(command::kBookmarks);
  // The flag stays set from the LoadOutline request until the matching OutlineLoaded arrives.
  EXPECT_TRUE(f.panel().active_panel_tab()->outline_loading);
  f.deliver(OutlineLoaded{f.doc(), book()});
  EXPECT_TRUE(has_line(f.state(), "bookmarks: 4")) << f.state();
  // Row 3 (Ch2) goes to its page.
  const double row_y = f.list_top() + 6 + 3 * 28 + 14;
  f.app.pointer_pressed(60, row_y);
  f.app.pointer_released(60, row_y);
  EXPECT_EQ(f.app.active_tab()->view.current_page, 8u);
  // An answer for a tab that has gone is dropped.
  f.deliver(OutlineLoaded{999, book()});
  EXPECT_TRUE(has_line(f.state(), "bookmarks: 4"));
}

TEST(SidePanel, BookmarksAreAddedRenamedAndDeletedThroughTheMenu) {
  Panel f;
  f.open_ready("/d/a.pdf", 10);
  f.open_bookmarks(book());
  f.app.go_to_page(5);
  f.pushed();
  // Four rows end at list_top + 118; 40 more lands in the empty space under them.
  const double space_y = f.list_top() + 6 + 4 * 28 + 40;
  const double row0_y = f.list_top() + 6 + 14;

  // Over empty space only adding is offered.
  f.host.menu_answers.push_back(command::kAddBookmark);
  f.app.context_menu(60, space_y);
  ASSERT_EQ(f.host.menus.size(), 1u);
  ASSERT_EQ(f.host.menus[0].items.size(), 1u);
  EXPECT_EQ(f.host.menus[0].items[0].command, command::kAddBookmark);
  ASSERT_TRUE(f.app.prompt());
  // The current page is 5 (0-based), shown to the user as "Page 6".
  EXPECT_EQ(f.app.prompt()->input_utf8(), "Page 6");
  f.app.key_pressed(chord(key::kReturn));
  auto sent = f.requests_of<ReplaceOutline>();
  ASSERT_EQ(sent.size(), 1u);
  // After 1.2 (page 4), at its depth.
  ASSERT_EQ(sent[0].items.size(), 5u);
  // The new bookmark is inserted after 1.2, the last item on or before page 5, and takes 1.2's
  // level 1.
  EXPECT_EQ(sent[0].items[3], (OutlineItem{"Page 6", 1, 5, -1}));
  EXPECT_TRUE(f.app.active_tab()->changed);
  EXPECT_EQ(f.host.title, f.app.window_title());
  // The unsaved change also marks the window title with '*'.
  EXPECT_NE(f.host.title.find('*'), std::string::npos) << f.host.title;

  // Over a row: rename it.
  f.host.menu_answers.push_back(command::kRenameBookmark);
  f.app.context_menu(60, row0_y);
  // Over a row the menu offers three commands, not the one offered over empty space.
  EXPECT_EQ(f.host.menus.back().items.size(), 3u);
  ASSERT_TRUE(f.app.prompt());
  EXPECT_EQ(f.app.prompt()->input_utf8(), "Ch1");
  // Typed text is added to the prefilled title, giving "Ch1 서론".
  f.app.text_typed(u" 서론");
  f.app.key_pressed(chord(key::kReturn));
  sent = f.requests_of<ReplaceOutline>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].items[0].title, "Ch1 서론");

  // Delete the chapter: its sections go with it.
  f.host.menu_answers.push_back(command::kDeleteBookmark);
  // Deleting row 0 also removes every deeper item after it up to Ch2, including the added "Page
  // 6", so only Ch2 is left.
  f.app.context_menu(60, row0_y);
  sent = f.requests_of<ReplaceOutline>();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].items.size(), 1u);
  EXPECT_EQ(sent[0].items[0].title, "Ch2");
  EXPECT_TRUE(has_line(f.state(), "bookmarks: 1"));
}

TEST(SidePanel, BookmarkEditsWaitForTheOutlineAndThePermission) {
  {
    SCOPED_TRACE("still reading: refused with the toast, and the bookmarks show");
    Panel f;
    f.open_ready("/d/a.pdf", 10);
    // With no outline yet, the command is refused. The panel switches to bookmarks, which sends
    // the only LoadOutline request.
    f.app.run_command(command::kAddBookmark);
    EXPECT_FALSE(f.app.prompt());
    EXPECT_EQ(f.app.toast(), "Still reading the bookmarks. Try again in a moment.");
    EXPECT_EQ(f.panel().mode(), SidePanelMode::Bookmarks);
    EXPECT_EQ(f.requests_of<LoadOutline>().size(), 1u);
  }
  {
    SCOPED_TRACE("a restricted document");
    Panel f;
    // Only the print bit is granted, so adding a bookmark is refused before any prompt.
    f.open_ready("/d/a.pdf", 10, permission::kPrint);
    f.open_bookmarks(book());
    f.app.run_command(command::kAddBookmark);
    EXPECT_FALSE(f.app.prompt());
    EXPECT_EQ(f.app.toast(), "This document is restricted from this action by a password");
    EXPECT_TRUE(f.requests_of<ReplaceOutline>().empty());
  }
}

}  // namespace
}  // namespace brisvel
