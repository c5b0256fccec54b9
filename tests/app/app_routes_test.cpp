// App's routing: engine events, commands and keys reach the handlers the
// features added, and every command that can be enabled has one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/feature_routes.h"
#include "app/features/annotate/note_prompt.h"
#include "app/features/bookmarks/bookmark_prompt.h"
#include "app/features/open/password_prompt.h"
#include "fake_host.h"

namespace brisvel {
namespace {

// Every handler of the event's type runs, in the order added, each seeing what
// the ones before it did; other types' handlers do not run.
TEST(FeatureRoutes, EventsReachEveryHandlerOfTheirTypeInOrder) {
  FeatureRoutes routes;
  std::vector<std::string> seen;
  routes.on_event<Notice>([&](Notice& e) {
    seen.push_back("first " + e.text);
    e.text = "changed";
  });
  routes.on_event<FindFinished>([&](FindFinished&) { seen.push_back("find"); });
  routes.on_event<Notice>([&](Notice& e) { seen.push_back("second " + e.text); });
  EngineEvent notice = Notice{"hello"};
  routes.dispatch(notice);
  EngineEvent flag = DocumentFlag{1, true};
  routes.dispatch(flag);
  EXPECT_EQ(seen, (std::vector<std::string>{"first hello", "second changed"}));
}

TEST(FeatureRoutes, CommandsAndKeysRunTheirOneHandler) {
  FeatureRoutes routes;
  std::vector<std::string> ran;
  routes.on_command(command::kFind, [&] { ran.push_back("find"); });
  routes.on_key(KeyActionKind::FindNext, [&](const KeyAction&) { ran.push_back("next"); });
  routes.on_key(KeyActionKind::Scroll, [&](const KeyAction& a) {
    ran.push_back(a.scroll == ScrollKey::End ? "end" : "other");
  });
  EXPECT_TRUE(routes.handles(command::kFind));
  EXPECT_FALSE(routes.handles(command::kCopy));
  EXPECT_TRUE(routes.run_command(command::kFind));
  EXPECT_FALSE(routes.run_command(command::kCopy));
  KeyAction end;
  end.kind = KeyActionKind::Scroll;
  end.scroll = ScrollKey::End;
  EXPECT_TRUE(routes.run_key(end));
  EXPECT_FALSE(routes.run_key(KeyAction{}));
  EXPECT_EQ(ran, (std::vector<std::string>{"find", "end"}));
}

// A prompt's answer goes to the one taker of its type, whichever kind gave it.
TEST(FeatureRoutes, PromptAnswersReachTheTakerOfTheirType) {
  FeatureRoutes routes;
  std::vector<std::string> taken;
  routes.on_answer<PromptNoteText>(
      [&](PromptNoteText& note) { taken.push_back("note " + note.text); });
  routes.on_answer<PromptPassword>(
      [&](PromptPassword& answer) { taken.push_back("password " + answer.password); });
  PromptAnswer note(PromptNoteText{1, 0, {}, "remember"});
  PromptAnswer password(PromptPassword{1, "pw"});
  PromptAnswer name(PromptBookmarkName{1, std::nullopt, "Intro"});
  EXPECT_TRUE(routes.take_answer(note));
  EXPECT_TRUE(routes.take_answer(password));
  EXPECT_FALSE(routes.take_answer(name));
  EXPECT_EQ(taken, (std::vector<std::string>{"note remember", "password pw"}));
}

// A command the table calls built is offered in menus, keys and the toolbar:
// App must have someone to run it.
TEST(AppRoutes, EveryBuiltCommandHasAHandler) {
  testing::AppHarness harness;
  for (CommandId id = kFirstCommand; id <= kLastCommand; ++id) {
    if (!command_built(id)) continue;
    EXPECT_TRUE(harness.app.routes_command(id)) << "command " << id;
  }
}

}  // namespace
}  // namespace brisvel
