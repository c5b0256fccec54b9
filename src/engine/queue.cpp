#include "engine/queue.h"

#include <algorithm>
#include <array>

#include "engine/diagnostics.h"

namespace brisvel {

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
        wake_.wait(lock);
        break;
    }
  }
}

void EventChannel::push(EngineEvent event) {
  std::lock_guard lock(mutex_);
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
  if (wake_ui_) wake_ui_();
}

namespace {

// What runs before a request of each kind: ending a live text edit with commit,
// and taking the focus away from form fields. One row per kind in kind order;
// the size check stops a new kind from being added without its row.
struct Preparation {
  bool commits_live_edit = false;
  bool kills_form_focus = false;
};
constexpr std::array<Preparation, kRequestKindCount> kPreparation = {{
    {false, false},  // 0 OpenDocument
    {true, true},  // 1 CloseDocument
    {false, false},  // 2 LoadPageText
    {false, false},  // 3 StartFind
    {false, false},  // 4 LoadOutline
    {true, true},  // 5 RunTool
    {true, false},  // 6 AddAnnotation
    {true, true},  // 7 Undo
    {true, false},  // 8 MovePage
    {false, false},  // 9 QueryAnnotationNote
    {true, false},  // 10 AddText
    {true, false},  // 11 InsertImage
    {true, false},  // 12 BeginTextEdit
    {false, false},  // 13 TextEditInput
    {false, false},  // 14 TextEditCommand
    {false, false},  // 15 EndTextEdit
    {true, false},  // 16 CropPages
    {true, true},  // 17 RecognizeText
    {true, true},  // 18 CreateFormField
    {true, false},  // 19 CompareDocuments
    {true, true},  // 20 Redact
    {true, false},  // 21 FormClick
    {true, false},  // 22 FormChar
    {true, false},  // 23 FormKeyDown
    {true, false},  // 24 FormPaste
    {true, false},  // 25 FormKillFocus
    {true, false},  // 26 ReplaceOutline
}};

}  // namespace

bool commits_live_edit_first(RequestKind kind) {
  return kPreparation[static_cast<size_t>(kind)].commits_live_edit;
}

bool kills_form_focus_first(RequestKind kind) {
  return kPreparation[static_cast<size_t>(kind)].kills_form_focus;
}

}  // namespace brisvel
