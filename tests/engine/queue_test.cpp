#include "engine/queue.h"

#include <gtest/gtest.h>

namespace brisvel {
namespace {

struct PickCase {
  QueueState queue;
  BackgroundWork background;
  WorkKind expected;
};

TEST(PickNextWork, FollowsThePriorityTable) {
  const PickCase cases[] = {
      {{true, true, true, true}, {true, true}, WorkKind::Shutdown},
      {{false, true, true, true}, {true, true}, WorkKind::Request},
      {{false, false, true, true}, {true, true}, WorkKind::Render},
      {{false, false, false, true}, {true, true}, WorkKind::Preview},
      {{false, false, false, false}, {true, true}, WorkKind::SizeBatch},
      {{false, false, false, false}, {false, true}, WorkKind::FindStep},
      {{false, false, false, false}, {false, false}, WorkKind::Wait},
      {{true, false, false, false}, {false, false}, WorkKind::Shutdown},
  };
  for (const auto& c : cases) EXPECT_EQ(pick_next_work(c.queue, c.background), c.expected);
}

RenderItem item(uint32_t page) { return RenderItem{1, page, 100, 100, 0, 0, 100, 100, 0}; }

TEST(EngineQueue, RequestBeforeRenderBeforeFindStep) {
  EngineQueue queue;
  queue.set_render_list({item(3)});
  queue.push(CloseDocument{7});
  const BackgroundWork find{false, true};
  auto first = queue.take(find);
  ASSERT_TRUE(std::holds_alternative<EngineRequest>(first));
  EXPECT_EQ(std::get<CloseDocument>(std::get<EngineRequest>(first)).doc, 7u);
  auto second = queue.take(find);
  ASSERT_TRUE(std::holds_alternative<RenderItem>(second));
  EXPECT_EQ(std::get<RenderItem>(second).page, 3u);
  EXPECT_TRUE(std::holds_alternative<FindStepTurn>(queue.take(find)));
}

TEST(EngineQueue, BurstOfRequestsComesOutInOrderOnce) {
  EngineQueue queue;
  for (DocId d = 1; d <= 10; ++d) queue.push(CloseDocument{d});
  for (DocId d = 1; d <= 10; ++d) {
    auto work = queue.take({});
    ASSERT_TRUE(std::holds_alternative<EngineRequest>(work));
    EXPECT_EQ(std::get<CloseDocument>(std::get<EngineRequest>(work)).doc, d);
  }
  queue.shutdown();
  EXPECT_TRUE(std::holds_alternative<ShutdownTurn>(queue.take({})));
}

TEST(EngineQueue, ReplacingTheListLeavesOutTheItemBeingRendered) {
  EngineQueue queue;
  queue.set_render_list({item(1), item(2)});
  auto taken = queue.take({});
  ASSERT_EQ(std::get<RenderItem>(taken), item(1));
  // The view lays out again while page 1 renders and still wants pages 1 and 2.
  queue.set_render_list({item(1), item(2)});
  auto next = queue.take({});
  ASSERT_TRUE(std::holds_alternative<RenderItem>(next));
  EXPECT_EQ(std::get<RenderItem>(next), item(2));
  // Once page 2 is taken, page 1 counts as done and may be asked for again.
  queue.set_render_list({item(1)});
  EXPECT_EQ(std::get<RenderItem>(queue.take({})), item(1));
}

TEST(EngineQueue, EmptyListDropsPendingRenders) {
  EngineQueue queue;
  queue.set_render_list({item(1), item(2)});
  queue.set_render_list({});
  queue.push_preview(PreviewItem{"a.pdf", 0, 200});
  EXPECT_TRUE(std::holds_alternative<PreviewItem>(queue.take({})));
}

TEST(EngineQueue, OpenDropsQueuedPreviews) {
  EngineQueue queue;
  queue.push_preview(PreviewItem{"a.pdf", 0, 200});
  queue.push_preview(PreviewItem{"b.pdf", 1, 200});
  queue.push_open(OpenDocument{"c.pdf", std::nullopt, 1});
  auto work = queue.take({});
  ASSERT_TRUE(std::holds_alternative<EngineRequest>(work));
  EXPECT_TRUE(std::holds_alternative<OpenDocument>(std::get<EngineRequest>(work)));
  queue.shutdown();
  EXPECT_TRUE(std::holds_alternative<ShutdownTurn>(queue.take({})));
}

TEST(PreparationKinds, MatchTheRequestTable) {
  const std::vector<size_t> no_commit = {0, 2, 3, 4, 9, 13, 14, 15};
  for (size_t kind = 0; kind < std::variant_size_v<EngineRequest>; ++kind) {
    const bool expect_commit =
        std::find(no_commit.begin(), no_commit.end(), kind) == no_commit.end();
    EXPECT_EQ(commits_live_edit_first(kind), expect_commit) << "kind " << kind;
    const bool expect_kill = kind == 1 || kind == 5 || kind == 7 || kind == 17 || kind == 18;
    EXPECT_EQ(kills_form_focus_first(kind), expect_kill) << "kind " << kind;
  }
}

TEST(EventChannel, DiscardsEventsOnceTheReceiverIsGone) {
  auto channel = std::make_shared<EventChannel>();
  int wakes = 0;
  EventSink sink(channel, [&] { ++wakes; });
  sink.send(Notice{"a"});
  sink.send(Notice{"b"});
  EXPECT_EQ(wakes, 2);
  auto events = channel->drain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<Notice>(events[1]).text, "b");
  channel->close_receiver();
  sink.send(Notice{"c"});
  EXPECT_TRUE(channel->drain().empty());
}

}  // namespace
}  // namespace brisvel
