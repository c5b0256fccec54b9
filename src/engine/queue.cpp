/*
 * Carries work from the UI thread to the engine thread and events back. On the UI side,
 * EngineQueue appends to or replaces deques under one mutex and wakes the engine. take, on the
 * engine thread, rebuilds a QueueState on each pass, lets pick_next_work choose by fixed priority,
 * and sleeps on the condition variable when nothing is due. rendering_ remembers the render item
 * last taken, so a new render list leaves it out. EventSink hands engine events to an EventChannel
 * that the UI drains.
 */
#include "engine/queue.h"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "engine/diagnostics.h"

namespace brisvel {

// Background work runs only when all three lists are empty; with a render item and a preview both
// pending, Render comes first.
WorkKind pick_next_work(const QueueState& queue, const BackgroundWork& background) {
  if (queue.shutdown) return WorkKind::Shutdown;
  if (queue.has_request) return WorkKind::Request;
  if (queue.has_render) return WorkKind::Render;
  if (queue.has_preview) return WorkKind::Preview;
  if (background.sizes_pending) return WorkKind::SizeBatch;
  if (background.find_pending) return WorkKind::FindStep;
  return WorkKind::Wait;
}

void EngineQueue::push(EngineRequest request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  // Notifying after the lock is released lets the woken engine take the mutex at once.
  wake_.notify_one();
}

void EngineQueue::push_open(OpenDocument request) {
  {
    std::lock_guard lock(mutex_);
    preview_list_.clear();
    requests_.push_back(std::move(request));
  }
  wake_.notify_one();
}

void EngineQueue::set_render_list(std::vector<RenderItem> items) {
  {
    std::lock_guard lock(mutex_);
    // std::erase drops every entry equal to the item in flight, not just the first.
    if (rendering_) std::erase(items, *rendering_);
    render_list_.assign(std::make_move_iterator(items.begin()),
                        std::make_move_iterator(items.end()));
  }
  wake_.notify_one();
}

void EngineQueue::push_preview(PreviewItem item) {
  {
    std::lock_guard lock(mutex_);
    preview_list_.push_back(std::move(item));
  }
  wake_.notify_one();
}

void EngineQueue::attach_thread(std::thread thread) {
  // A separate mutex guards the thread, so shutdown can wait for the join without holding mutex_,
  // which the engine needs in take to see the flag.
  std::lock_guard join_lock(join_mutex_);
  thread_ = std::move(thread);
}

void EngineQueue::shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
  }
  wake_.notify_one();
  std::lock_guard join_lock(join_mutex_);
  // Joining from the engine thread itself would throw, so it is skipped there; after one join the
  // thread is no longer joinable, and a second call returns at once.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool EngineQueue::is_shutting_down() const {
  std::lock_guard lock(mutex_);
  return shutdown_;
}

Work EngineQueue::take(const BackgroundWork& background) {
  std::unique_lock lock(mutex_);
  // Whatever was being rendered has been sent by the time the engine asks again.
  rendering_.reset();
  // Each pass reads the lists afresh, so a spurious wake just waits again.
  for (;;) {
    const QueueState state{shutdown_, !requests_.empty(), !render_list_.empty(),
                           !preview_list_.empty()};
    switch (pick_next_work(state, background)) {
      case WorkKind::Shutdown:
        return ShutdownTurn{};
      case WorkKind::Request: {
        EngineRequest request = std::move(requests_.front());
        requests_.pop_front();
        return request;
      }
      case WorkKind::Render: {
        RenderItem item = render_list_.front();
        render_list_.pop_front();
        rendering_ = item;
        return item;
      }
      case WorkKind::Preview: {
        PreviewItem item = std::move(preview_list_.front());
        preview_list_.pop_front();
        return item;
      }
      case WorkKind::SizeBatch:
        return SizeBatchTurn{};
      case WorkKind::FindStep:
        return FindStepTurn{};
      case WorkKind::Wait:
        // wait releases the lock while asleep, and `background` cannot change meanwhile, so only a
        // push or shutdown ends the wait.
        wake_.wait(lock);
        break;
    }
  }
}

void EventChannel::push(EngineEvent event) {
  std::lock_guard lock(mutex_);
  // After close_receiver, events are dropped at once.
  if (receiver_alive_) events_.push_back(std::move(event));
}

std::vector<EngineEvent> EventChannel::drain() {
  std::lock_guard lock(mutex_);
  std::vector<EngineEvent> out(std::make_move_iterator(events_.begin()),
                               std::make_move_iterator(events_.end()));
  events_.clear();
  return out;
}

void EventChannel::close_receiver() {
  std::lock_guard lock(mutex_);
  receiver_alive_ = false;
  events_.clear();
}

void EventSink::send(EngineEvent event) {
  // Every event of the engine passes here, so this is where causes are shown.
  print_cause(event);
  channel_->push(std::move(event));
  // The UI is woken after the event is queued, so its drain finds it; an empty function is
  // skipped.
  if (wake_ui_) wake_ui_();
}

namespace {

// Each kind's columns, read from its request struct in kind order: adding a
// kind to EngineRequest brings its columns along, and a struct without them
// does not compile.
template <size_t... I>
constexpr std::array<RequestColumns, sizeof...(I)> request_columns(std::index_sequence<I...>) {
  return {std::variant_alternative_t<I, EngineRequest>::columns...};
}
constexpr auto kColumns =
    request_columns(std::make_index_sequence<std::variant_size_v<EngineRequest>>{});

}  // namespace

bool commits_live_edit_first(RequestKind kind) {
  // Indexing by the kind's value is right only while RequestKind lists its kinds in the order of
  // EngineRequest's alternatives.
  return kColumns[static_cast<size_t>(kind)].live_edit == LiveEditFirst::Commit;
}

bool kills_form_focus_first(RequestKind kind) {
  return kColumns[static_cast<size_t>(kind)].form_focus == FormFocusFirst::Kill;
}

}  // namespace brisvel
