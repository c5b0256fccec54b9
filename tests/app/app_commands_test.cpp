/*
 * Tests App's command layer through the fake host: closing tabs and the window with discard
 * questions, the view shortcuts, command states that features give and the context menu shows, the
 * password prompt taking every key, and dropped files. Each test drives key presses, commands or
 * host events and then checks the tabs, the questions and menus the host recorded, or the requests
 * App pushed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/menu_model.h"
#include "fake_host.h"
#include "platform/settings_store.h"

namespace brisvel {
namespace {

using testing::chord;

// Each test starts from the same client size, set before it runs.
struct CommandsFixture : ::testing::Test, testing::AppHarness {
  CommandsFixture() { app.set_client(1000, 800, 1); }
};

TEST_F(CommandsFixture, CloseTabAsksOnlyWhenThereAreUnsavedChanges) {
  open_ready("/d/a.pdf");
  open_ready("/d/b.pdf");
  app.key_pressed(chord(key::kEscape));  // nothing to leave: no effect
  app.key_pressed(chord('W', modifier::kControl));
  EXPECT_EQ(app.tabs().size(), 1u);
  EXPECT_TRUE(host.questions.empty());

  // Marks document 1 as changed, so the next close has something to ask about.
  deliver(DocumentChanged{1, true, 1, std::nullopt, std::nullopt});
  // A "no" keeps the tab; the "yes" that follows then closes it.
  host.yes_no_answers = {false};
  app.key_pressed(chord('W', modifier::kControl));
  EXPECT_EQ(app.tabs().size(), 1u);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0], confirm_discard_text(1));
  host.yes_no_answers = {true};
  app.key_pressed(chord('W', modifier::kControl));
  EXPECT_TRUE(app.tabs().empty());
}

TEST_F(CommandsFixture, ClosingTheWindowAsksAboutEveryUnsavedDocument) {
  open_ready("/d/a.pdf");
  EXPECT_TRUE(app.may_close_window());
  EXPECT_TRUE(host.questions.empty());
  open_ready("/d/b.pdf");
  deliver(DocumentChanged{1, true, 1, std::nullopt, std::nullopt});
  deliver(DocumentChanged{2, true, 1, std::nullopt, std::nullopt});
  // Each call asks one question covering both unsaved documents: the first gets "no" and refuses
  // the close, the second gets "yes" and allows it.
  host.yes_no_answers = {false, true};
  EXPECT_FALSE(app.may_close_window());
  EXPECT_TRUE(app.may_close_window());
  ASSERT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(host.questions[0], confirm_discard_text(2));
  EXPECT_NE(host.questions[0].find("(2)"), std::string::npos);
}

TEST_F(CommandsFixture, ViewShortcutsAndDisabledOnes) {
  open_ready("/d/a.pdf");
  app.key_pressed(chord('6', modifier::kControl));
  EXPECT_EQ(app.active_tab()->view.view_mode, ViewMode::TwoPages);
  app.key_pressed(chord('0', modifier::kControl));
  EXPECT_EQ(app.active_tab()->view.zoom_mode, ZoomMode::FitPage);
  // Fit-page zoom taken before the step, so the step can be seen to raise it.
  const float before = app.active_tab()->view.zoom;
  app.key_pressed(chord(key::kEqual, modifier::kControl));  // Ctrl+= zooms in like Ctrl++
  EXPECT_GT(app.active_tab()->view.zoom, before);
  // Side-by-side view has no feature yet: its shortcut does nothing and asks nothing.
  app.key_pressed(chord(key::kBackslash, modifier::kControl));
  EXPECT_FALSE(app.prompt());
  EXPECT_TRUE(host.questions.empty());
  EXPECT_FALSE(app.command_state(command::kSideBySide).enabled);
}

// A command whose rule reads what only its feature knows gets its state from
// that feature, and the menu shows the states App gives.
TEST_F(CommandsFixture, FeaturesGiveTheStatesOnlyTheyKnow) {
  using namespace command;
  open_ready("/d/a.pdf");
  open_ready("/d/b.pdf");
  // Each step runs one command, or none for 0, then checks the states it lists as {enabled,
  // checked}; kThumbnails and kBookmarks check each other off, and kScrollTogether turns on with
  // kSideBySide.
  const struct {
    CommandId run;  // 0: the states before any
    std::vector<std::pair<CommandId, CommandState>> states;
  } steps[] = {
      {0,
       {{kSideBySide, {true, false}},
        {kScrollTogether, {false, false}},
        {kThumbnails, {true, false}},
        {kBookmarks, {true, false}},
        {kFullScreen, {true, false}},
        {kNextDifference, {false, false}}}},
      {kSideBySide, {{kSideBySide, {true, true}}, {kScrollTogether, {true, true}}}},
      {kScrollTogether, {{kSideBySide, {true, true}}, {kScrollTogether, {true, false}}}},
      {kThumbnails, {{kThumbnails, {true, true}}, {kBookmarks, {true, false}}}},
      {kBookmarks, {{kThumbnails, {true, false}}, {kBookmarks, {true, true}}}},
      {kFullScreen, {{kFullScreen, {true, true}}}},
  };
  for (const auto& step : steps) {
    if (step.run) app.run_command(step.run);
    for (const auto& [id, expected] : step.states)
      EXPECT_EQ(app.command_state(id), expected) << "after " << step.run << ", command " << id;
  }

  app.context_menu(600, 400);
  ASSERT_EQ(host.menus.size(), 1u);
  size_t compared = 0;
  // std::function lets the lambda call itself for submenus; an item's children are compared before
  // the item itself.
  std::function<void(const std::vector<MenuItem>&)> walk = [&](const auto& items) {
    for (const MenuItem& item : items) {
      walk(item.children);
      if (item.kind != MenuItem::Kind::Command) continue;
      ++compared;
      EXPECT_EQ((CommandState{item.enabled, item.checked}), app.command_state(item.command))
          << item.command;
    }
  };
  walk(host.menus[0].items);
  // A high count guards against a walk that compared almost nothing.
  EXPECT_GT(compared, 50u);
}

TEST_F(CommandsFixture, PasswordPromptTakesEveryKeyAndRetries) {
  app.open_file("/d/locked.pdf");
  // The last field marks a document that needs a password, which opens the masked prompt at once.
  deliver(OpenFailed{"PDFium error 4", 1, true});
  ASSERT_TRUE(app.prompt());
  EXPECT_TRUE(app.prompt()->masked);
  EXPECT_TRUE(host.text_input);
  // Letters that are shortcuts elsewhere are typed into the prompt.
  app.key_pressed(chord('P', 0, u"p"));
  app.text_typed(u"암호");
  app.key_pressed(chord('O', modifier::kControl));  // no dialog while the prompt is open
  app.key_pressed(chord(key::kReturn));
  EXPECT_FALSE(app.prompt());
  EXPECT_FALSE(host.text_input);
  // The first request is the original open; the second is the retry that carries the typed
  // password.
  auto requests = pushed();
  ASSERT_EQ(requests.size(), 2u);
  // The letter from the key press and the text typed afterwards join in order.
  EXPECT_EQ(std::get<OpenDocument>(requests[1]).password, std::optional<std::string>("p암호"));

  // Wrong again: the prompt comes back at once with the retry line.
  deliver(OpenFailed{"PDFium error 4", 1, true});
  ASSERT_TRUE(app.prompt());
  EXPECT_TRUE(app.prompt()->error);
  app.key_pressed(chord(key::kEscape));
  EXPECT_FALSE(app.prompt());
  EXPECT_EQ(app.tabs()[0]->load_state, LoadState::NeedsPassword);
  app.key_pressed(chord(key::kReturn));  // Enter on the waiting tab asks again
  EXPECT_TRUE(app.prompt());
}

TEST_F(CommandsFixture, DroppedFilesOpenInOrderAndMenusRunTheirChoice) {
  // The last dropped file ends up active, and the window is brought forward once for the whole
  // drop.
  app.files_dropped({"/d/1.pdf", "/d/2.pdf", "/d/3.pdf"});
  ASSERT_EQ(app.tabs().size(), 3u);
  EXPECT_EQ(app.active_tab()->path, "/d/3.pdf");
  EXPECT_EQ(host.brought_to_front, 1);

  // The host answers the menu with close tab, which App runs, removing one tab.
  host.menu_answers = {command::kCloseTab};
  app.context_menu(10, 10);
  EXPECT_EQ(app.tabs().size(), 2u);
  ASSERT_EQ(host.menus.size(), 1u);
  // The menu offers what the table offers, in its states.
  const auto& first = host.menus[0].items.front();
  EXPECT_EQ(first.command, command::kOpen);
  EXPECT_TRUE(first.enabled);
}

}  // namespace
}  // namespace brisvel
