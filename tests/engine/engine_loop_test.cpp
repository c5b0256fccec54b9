/*
 * Tests the engine loop's thread and queue with a fake WorkHandler instead of the real engine.
 * Harness starts the thread with a factory that returns a Forwarder passing every call to the
 * FakeHandler that Harness owns, so the record survives the loop dropping its handler. The fake
 * logs preparation calls, requests, renders and failures, and promises let a test block the engine
 * thread inside a request or render, learn that it got there, and release it. settle pushes a
 * marker request and waits for it, so everything pushed earlier has been served before the test
 * shuts down and reads the record.
 */
#include "engine/engine_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>

namespace brisvel {
namespace {

using namespace std::chrono_literals;

// Records what the loop asks of it. Runs on the engine thread; the test reads
// the record only after shutdown has joined that thread.
constexpr DocId kSettleMarker = 0xFFFFFFFF;

// A LoadPageText for kSettleMarker is never logged; it only fulfils settled. settled must
// therefore be set before the marker is pushed.
class FakeHandler : public WorkHandler {
 public:
  std::promise<void>* settled = nullptr;
  std::vector<std::string> log;
  std::vector<DocId> closed_requests;
  std::vector<RenderItem> rendered;
  int previews = 0;
  int close_all_calls = 0;
  int failures = 0;
  // commit_live_edit logs only while this is true and then clears it. A second commit before the
  // next request thus leaves no entry.
  bool live_edit_open = false;
  // Set by the test to make a request block until released.
  std::promise<void>* hold = nullptr;
  std::promise<void>* entered = nullptr;
  // Set by the test to learn when a given CloseDocument has been handled.
  DocId signal_doc = 0;
  std::promise<void>* signalled = nullptr;

  BackgroundWork background() const override { return {}; }
  void commit_live_edit() override {
    if (live_edit_open) log.push_back("commit");
    live_edit_open = false;
  }
  void kill_form_focus() override { log.push_back("kill-focus"); }
  // Undo throws so that the loop's failure path can be tested. RunTool blocks on hold only when a
  // test has set it, and it fulfils entered first so the test knows the thread is inside.
  void handle(EngineRequest request) override {
    if (auto* text = std::get_if<LoadPageText>(&request); text && text->doc == kSettleMarker) {
      settled->set_value();
      return;
    }
    log.push_back("request " + std::to_string(static_cast<int>(kind_of(request))));
    if (auto* close = std::get_if<CloseDocument>(&request)) {
      closed_requests.push_back(close->doc);
      if (signalled && close->doc == signal_doc) signalled->set_value();
    }
    if (std::holds_alternative<Undo>(request)) throw std::runtime_error("qpdf says no");
    if (std::holds_alternative<RunTool>(request) && hold) {
      entered->set_value();
      hold->get_future().wait();
    }
  }
  // Blocking only on page 9 lets a test hold one render in progress while it replaces the list.
  // The item is recorded only after release, so a held render appears once it finishes.
  void render(const RenderItem& item) override {
    if (hold && item.page == 9) {
      entered->set_value();
      hold->get_future().wait();
    }
    rendered.push_back(item);
  }
  void preview(const PreviewItem&) override { ++previews; }
  void read_size_batch() override {}
  void find_step() override {}
  void close_all() override { ++close_all_calls; }
  void report_failure(const std::exception_ptr&) override { ++failures; }
};

// The loop owns its handler and drops it when the thread ends; this one passes
// every call on to a fake the test keeps.
class Forwarder : public WorkHandler {
 public:
  // Holds a reference, so the FakeHandler must outlive the loop thread. Harness guarantees this
  // because its destructor shuts the queue down before its members are destroyed.
  explicit Forwarder(WorkHandler& to) : to_(to) {}
  BackgroundWork background() const override { return to_.background(); }
  void commit_live_edit() override { to_.commit_live_edit(); }
  void kill_form_focus() override { to_.kill_form_focus(); }
  void handle(EngineRequest request) override { to_.handle(std::move(request)); }
  void render(const RenderItem& item) override { to_.render(item); }
  void preview(const PreviewItem& item) override { to_.preview(item); }
  void read_size_batch() override { to_.read_size_batch(); }
  void find_step() override { to_.find_step(); }
  void close_all() override { to_.close_all(); }
  void report_failure(const std::exception_ptr& e) override { to_.report_failure(e); }

 private:
  WorkHandler& to_;
};

struct Harness {
  std::shared_ptr<EngineQueue> queue = std::make_shared<EngineQueue>();
  std::shared_ptr<EventChannel> channel = std::make_shared<EventChannel>();
  FakeHandler fake_handler;
  FakeHandler* fake = &fake_handler;

  void start() {
    start_engine_thread(queue, EventSink(channel, [] {}),
                        [this](EventSink&) -> std::variant<std::unique_ptr<WorkHandler>, std::string> {
                          return std::make_unique<Forwarder>(fake_handler);
                        });
  }
  // Returns once everything pushed so far has been served (shutdown would drop it).
  void settle() {
    std::promise<void> done;
    fake_handler.settled = &done;
    // The marker is queued behind all earlier pushes, so it is reached only after they were
    // handled. The 60-second limit turns a hang into a failure.
    queue->push(LoadPageText{kSettleMarker, 0});
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  }
  // Shutdown joins the engine thread before fake_handler, which the Forwarder refers to, is
  // destroyed.
  ~Harness() { queue->shutdown(); }
};

// Pushes 10000 CloseDocument requests, with a new render list after every 7th and a preview after
// every 11th. The last request fulfils the promise; then all must be recorded exactly once in
// order 1..10000, and close_all must run once at shutdown.
TEST(EngineLoop, ServesEveryRequestOnceInPushOrderWhileTheUiKeepsPushing) {
  Harness h;
  constexpr DocId kCount = 10000;
  std::promise<void> all_served;
  h.fake->signal_doc = kCount;
  h.fake->signalled = &all_served;
  h.start();
  for (DocId d = 1; d <= kCount; ++d) {
    h.queue->push(CloseDocument{d});
    if (d % 7 == 0) h.queue->set_render_list({RenderItem{d, 0, 10, 10, 0, 0, 10, 10, 0}});
    if (d % 11 == 0) h.queue->push_preview(PreviewItem{"x.pdf", 0, 200});
  }
  // Served within the limit: no lost wake-up and no deadlock.
  ASSERT_EQ(all_served.get_future().wait_for(60s), std::future_status::ready);
  // Shutdown runs on another thread so that a hang fails the timed wait instead of blocking the
  // test.
  auto done = std::async(std::launch::async, [&] { h.queue->shutdown(); });
  ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
  ASSERT_EQ(h.fake->closed_requests.size(), kCount);
  for (DocId d = 1; d <= kCount; ++d) ASSERT_EQ(h.fake->closed_requests[d - 1], d);
  EXPECT_EQ(h.fake->close_all_calls, 1);
}

// Requests that change a document commit an open live edit first. RunTool and CloseDocument also
// kill form focus after the commit, and reading or typing requests get neither. Each case uses a
// fresh harness that starts with the edit open.
TEST(EngineLoop, PreparationRunsBeforeTheRequestsThatNeedIt) {
  const struct {
    EngineRequest request;
    bool commits;
    bool kills_focus;
  } cases[] = {
      {AddAnnotation{}, true, false},
      {MovePage{}, true, false},
      {RunTool{}, true, true},
      {CloseDocument{}, true, true},
      {LoadPageText{}, false, false},
      {TextEditInput{}, false, false},
      {QueryAnnotationNote{}, false, false},
  };
  for (const auto& c : cases) {
    Harness h;
    h.fake->live_edit_open = true;
    h.start();
    h.queue->push(c.request);
    h.settle();
    h.queue->shutdown();
    std::vector<std::string> expected;
    if (c.commits) expected.push_back("commit");
    if (c.kills_focus) expected.push_back("kill-focus");
    expected.push_back("request " + std::to_string(static_cast<int>(kind_of(c.request))));
    EXPECT_EQ(h.fake->log, expected) << "kind " << static_cast<int>(kind_of(c.request));
  }
}

// The exception from Undo reaches report_failure once, and the CloseDocument pushed after it is
// still served.
TEST(EngineLoop, AThrowingHandlerIsReportedAndTheLoopGoesOn) {
  Harness h;
  h.start();
  h.queue->push(Undo{1});
  h.queue->push(CloseDocument{2});
  h.settle();
  h.queue->shutdown();
  EXPECT_EQ(h.fake->failures, 1);
  EXPECT_EQ(h.fake->closed_requests, std::vector<DocId>{2});
}

// When the factory returns a message instead of a handler, exactly one EngineFailed carrying that
// message is sent. push still returns, and shutdown still finishes with nothing served.
TEST(EngineLoop, FailedStartSendsOneEngineFailedAndServesNothing) {
  auto queue = std::make_shared<EngineQueue>();
  auto channel = std::make_shared<EventChannel>();
  start_engine_thread(queue, EventSink(channel, [] {}),
                      [](EventSink&) -> std::variant<std::unique_ptr<WorkHandler>, std::string> {
                        return std::string("libpdfium.so not found next to the program");
                      });
  queue->push(CloseDocument{1});  // returns at once although nobody will serve it
  queue->shutdown();
  auto events = channel->drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<EngineFailed>(events[0]).message,
            "libpdfium.so not found next to the program");
}

// While RunTool is held, shutdown must wait and still be pending after 100 ms. Once released it
// finishes, the CloseDocument pushed meanwhile is dropped unserved, and close_all still runs once.
TEST(EngineLoop, ShutdownWaitsForARunningToolThenDropsTheQueue) {
  Harness h;
  std::promise<void> hold, entered;
  h.fake->hold = &hold;
  h.fake->entered = &entered;
  h.start();
  h.queue->push(RunTool{});
  entered.get_future().wait();
  h.queue->push(CloseDocument{5});
  auto done = std::async(std::launch::async, [&] { h.queue->shutdown(); });
  EXPECT_EQ(done.wait_for(100ms), std::future_status::timeout);
  hold.set_value();
  ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(h.fake->closed_requests.empty());
  EXPECT_EQ(h.fake->close_all_calls, 1);
}

// Page 9 is held mid-render while the list is replaced with an empty one. The held item still
// completes and is recorded, but page 10 from the old list never renders.
TEST(EngineLoop, ReplacedListIsNeverRenderedButTheItemInHandFinishes) {
  Harness h;
  std::promise<void> hold, entered;
  h.fake->hold = &hold;
  h.fake->entered = &entered;
  h.start();
  const RenderItem in_hand{1, 9, 50, 50, 0, 0, 50, 50, 0};
  const RenderItem queued{1, 10, 50, 50, 0, 0, 50, 50, 0};
  h.queue->set_render_list({in_hand, queued});
  entered.get_future().wait();
  h.queue->set_render_list({});
  hold.set_value();
  h.queue->shutdown();
  EXPECT_EQ(h.fake->rendered, std::vector<RenderItem>{in_hand});
}

}  // namespace
}  // namespace brisvel
