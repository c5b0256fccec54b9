/*
 * Tests how the engine's work queue picks its next turn and what it hands out. pick_next_work is
 * checked alone against a priority table. EngineQueue is then driven through push, push_open,
 * push_preview, set_render_list, shutdown and take, where take gets the caller's BackgroundWork
 * and returns one variant per turn. The request table pins each RequestKind's number and its two
 * preparation flags, and kind_of is checked to map requests, tool jobs and events to their kinds.
 * The last test covers EventSink and EventChannel: each send wakes the receiver, drain returns
 * events in order, and close_receiver makes later sends vanish.
 */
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
  // Read top to bottom, the first true queue flag picks Shutdown, Request, Render or Preview in
  // that order. Then the first background flag picks SizeBatch or FindStep, and nothing set gives
  // Wait. The last row shows a lone shutdown flag is enough.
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

// Items made here differ only in their page and all belong to document 1, so comparing two of them
// compares pages.
RenderItem item(uint32_t page) { return RenderItem{1, page, 100, 100, 0, 0, 100, 100, 0}; }

TEST(EngineQueue, RequestBeforeRenderBeforeFindStep) {
  EngineQueue queue;
  // The render list is set before the request is pushed, yet the request still comes out first.
  queue.set_render_list({item(3)});
  queue.push(CloseDocument{7});
  const BackgroundWork find{false, true};
  auto first = queue.take(find);
  ASSERT_TRUE(std::holds_alternative<EngineRequest>(first));
  EXPECT_EQ(std::get<CloseDocument>(std::get<EngineRequest>(first)).doc, 7u);
  auto second = queue.take(find);
  ASSERT_TRUE(std::holds_alternative<RenderItem>(second));
  EXPECT_EQ(std::get<RenderItem>(second).page, 3u);
  // With nothing queued, the find-step background flag yields a FindStepTurn.
  EXPECT_TRUE(std::holds_alternative<FindStepTurn>(queue.take(find)));
}

TEST(EngineQueue, BurstOfRequestsComesOutInOrderOnce) {
  EngineQueue queue;
  for (DocId d = 1; d <= 10; ++d) queue.push(CloseDocument{d});
  for (DocId d = 1; d <= 10; ++d) {
    // Each take returns the oldest request still queued, so the ten come out in push order and
    // none twice.
    auto work = queue.take({});
    ASSERT_TRUE(std::holds_alternative<EngineRequest>(work));
    EXPECT_EQ(std::get<CloseDocument>(std::get<EngineRequest>(work)).doc, d);
  }
  // Once the requests are drained, shutdown alone decides the next turn.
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
  // An empty list clears the pending renders; if they were kept, page 1 would outrank the preview
  // by the priority table.
  queue.set_render_list({});
  queue.push_preview(PreviewItem{"a.pdf", 0, 200});
  EXPECT_TRUE(std::holds_alternative<PreviewItem>(queue.take({})));
}

TEST(EngineQueue, OpenDropsQueuedPreviews) {
  EngineQueue queue;
  queue.push_preview(PreviewItem{"a.pdf", 0, 200});
  queue.push_preview(PreviewItem{"b.pdf", 1, 200});
  // Requests outrank previews in the table, so the open request is taken first.
  queue.push_open(OpenDocument{"c.pdf", std::nullopt, 1});
  auto work = queue.take({});
  ASSERT_TRUE(std::holds_alternative<EngineRequest>(work));
  EXPECT_TRUE(std::holds_alternative<OpenDocument>(std::get<EngineRequest>(work)));
  queue.shutdown();
  EXPECT_TRUE(std::holds_alternative<ShutdownTurn>(queue.take({})));
}

// The request table as designed: each kind's number, whether it commits a live
// text edit first and whether it takes form focus away first.
struct RequestRow {
  RequestKind kind;
  size_t number;
  bool commits_live_edit;
  bool kills_form_focus;
};
// Rows are listed in enum order, so row.number also catches a kind that has moved.
constexpr RequestRow kRequestTable[] = {
    {RequestKind::OpenDocument, 0, false, false},
    {RequestKind::CloseDocument, 1, true, true},
    {RequestKind::LoadPageText, 2, false, false},
    {RequestKind::StartFind, 3, false, false},
    {RequestKind::LoadOutline, 4, false, false},
    {RequestKind::RunTool, 5, true, true},
    {RequestKind::AddAnnotation, 6, true, false},
    {RequestKind::Undo, 7, true, true},
    {RequestKind::MovePage, 8, true, false},
    {RequestKind::QueryAnnotationNote, 9, false, false},
    {RequestKind::AddText, 10, true, false},
    {RequestKind::InsertImage, 11, true, false},
    {RequestKind::BeginTextEdit, 12, true, false},
    {RequestKind::TextEditInput, 13, false, false},
    {RequestKind::TextEditCommand, 14, false, false},
    {RequestKind::EndTextEdit, 15, false, false},
    {RequestKind::CropPages, 16, true, false},
    {RequestKind::RecognizeText, 17, true, true},
    {RequestKind::CreateFormField, 18, true, true},
    {RequestKind::CompareDocuments, 19, true, false},
    {RequestKind::Redact, 20, true, true},
    {RequestKind::FormClick, 21, true, false},
    {RequestKind::FormChar, 22, true, false},
    {RequestKind::FormKeyDown, 23, true, false},
    {RequestKind::FormPaste, 24, true, false},
    {RequestKind::FormKillFocus, 25, true, false},
    {RequestKind::ReplaceOutline, 26, true, false},
};

TEST(RequestKinds, PreparationFollowsTheRequestTable) {
  // The rows are numbered 0 to 26 and the sizes match, so every kind has exactly one row.
  ASSERT_EQ(std::size(kRequestTable), kRequestKindCount);
  for (const RequestRow& row : kRequestTable) {
    EXPECT_EQ(static_cast<size_t>(row.kind), row.number);
    // Streaming row.number labels a failure with the kind's number.
    EXPECT_EQ(commits_live_edit_first(row.kind), row.commits_live_edit) << row.number;
    EXPECT_EQ(kills_form_focus_first(row.kind), row.kills_form_focus) << row.number;
  }
}

TEST(RequestKinds, ARequestReportsItsOwnKind) {
  EXPECT_EQ(kind_of(EngineRequest{OpenDocument{}}), RequestKind::OpenDocument);
  EXPECT_EQ(kind_of(EngineRequest{Redact{}}), RequestKind::Redact);
  EXPECT_EQ(kind_of(EngineRequest{ReplaceOutline{}}), RequestKind::ReplaceOutline);
  EXPECT_EQ(kind_of(ToolJob{SaveAs{}}), ToolKind::SaveAs);
  EXPECT_EQ(kind_of(ToolJob{PrintDocument{}}), ToolKind::PrintDocument);
  EXPECT_EQ(kind_of(EngineEvent{Notice{}}), EventKind::Notice);
  // These two enum values are pinned as fixed numbers, not only matched by name.
  EXPECT_EQ(static_cast<size_t>(EventKind::EngineFailed), 18u);
  EXPECT_EQ(static_cast<size_t>(ToolKind::SaveAs), 4u);
}

TEST(EventChannel, DiscardsEventsOnceTheReceiverIsGone) {
  auto channel = std::make_shared<EventChannel>();
  int wakes = 0;
  // The callback counts wakes: each send made while the receiver is open calls it once.
  EventSink sink(channel, [&] { ++wakes; });
  sink.send(Notice{"a"});
  sink.send(Notice{"b"});
  EXPECT_EQ(wakes, 2);
  auto events = channel->drain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<Notice>(events[1]).text, "b");
  // After close_receiver a send is dropped, so the next drain comes back empty.
  channel->close_receiver();
  sink.send(Notice{"c"});
  EXPECT_TRUE(channel->drain().empty());
}

}  // namespace
}  // namespace brisvel
