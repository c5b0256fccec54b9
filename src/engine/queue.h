// The two channels between the UI thread and the engine thread: the EngineQueue
// (UI to engine) and the EventChannel (engine to UI).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "protocol/protocol.h"

namespace brisvel {

// What the engine does next. Background work (page sizes, search) is state of the
// engine thread, so the engine tells the queue whether it has any.
enum class WorkKind { Shutdown, Request, Render, Preview, SizeBatch, FindStep, Wait };

struct QueueState {
  bool shutdown = false;
  bool has_request = false;
  bool has_render = false;
  bool has_preview = false;
};
struct BackgroundWork {
  bool sizes_pending = false;
  bool find_pending = false;
};

// First match wins: shutdown, request, render item, preview, page sizes, find step.
WorkKind pick_next_work(const QueueState& queue, const BackgroundWork& background);

struct SizeBatchTurn {};
struct FindStepTurn {};
struct ShutdownTurn {};
using Work = std::variant<ShutdownTurn, EngineRequest, RenderItem, PreviewItem, SizeBatchTurn,
                          FindStepTurn>;

class EngineQueue {
 public:
  // ---- UI side ----
  void push(EngineRequest request);
  // An open empties the preview list under the same lock hold, so no preview
  // queued before the open is rendered after it.
  void push_open(OpenDocument request);
  // Replaces the whole list. An item the engine has taken but not finished is
  // left out: its PageRendered is on its way, and listing it again would render
  // it twice.
  void set_render_list(std::vector<RenderItem> items);
  void push_preview(PreviewItem item);
  // Sets the flag and waits, without a time limit, for the engine thread to end.
  void shutdown();
  // The thread that serves this queue; shutdown() joins it.
  void attach_thread(std::thread thread);

  // ---- Engine side ----
  // Blocks until there is work. `background` is read under the lock; only the
  // engine thread changes it, and that thread is the one waiting here.
  Work take(const BackgroundWork& background);
  bool is_shutting_down() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<EngineRequest> requests_;
  std::deque<RenderItem> render_list_;
  std::deque<PreviewItem> preview_list_;
  std::optional<RenderItem> rendering_;
  bool shutdown_ = false;
  std::thread thread_;
  std::mutex join_mutex_;
};

// Events from the engine, drained by the UI. When the receiver is gone, events
// are discarded.
class EventChannel {
 public:
  void push(EngineEvent event);
  // Takes everything queued so far, oldest first.
  std::vector<EngineEvent> drain();
  void close_receiver();

 private:
  std::mutex mutex_;
  std::deque<EngineEvent> events_;
  bool receiver_alive_ = true;
};

class EventSink {
 public:
  EventSink(std::shared_ptr<EventChannel> channel, std::function<void()> wake_ui)
      : channel_(std::move(channel)), wake_ui_(std::move(wake_ui)) {}
  void send(EngineEvent event);

 private:
  std::shared_ptr<EventChannel> channel_;
  std::function<void()> wake_ui_;
};

// Request kinds before which a live text edit is committed, and before which form
// focus is taken away.
bool commits_live_edit_first(RequestKind kind);
bool kills_form_focus_first(RequestKind kind);

}  // namespace brisvel
