// The engine on its own thread, as the window runs it: requests go in through
// the queue, and the benchmark waits for the events the way the UI thread is
// woken for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/engine.h"

namespace brisvel {

class ThreadedEngine {
 public:
  ThreadedEngine() {
    start_engine_thread(queue_, EventSink(channel_, [this] {
                          std::lock_guard lock(mutex_);
                          pending_ = true;
                          woke_.notify_one();
                        }),
                        Engine::factory(pdfium::program_dir()));
  }
  ThreadedEngine(const ThreadedEngine&) = delete;
  ThreadedEngine& operator=(const ThreadedEngine&) = delete;
  ~ThreadedEngine() { queue_->shutdown(); }

  EngineQueue& queue() { return *queue_; }

  // Blocks until the engine has sent something; everything it sent.
  std::vector<EngineEvent> wait_events() {
    std::unique_lock lock(mutex_);
    woke_.wait(lock, [&] { return pending_; });
    pending_ = false;
    lock.unlock();
    return channel_->drain();
  }

  // As wait_events, but empty once `quiet` passes with nothing sent.
  std::vector<EngineEvent> wait_events_for(std::chrono::milliseconds quiet) {
    std::unique_lock lock(mutex_);
    if (!woke_.wait_for(lock, quiet, [&] { return pending_; })) return {};
    pending_ = false;
    lock.unlock();
    return channel_->drain();
  }

 private:
  std::shared_ptr<EngineQueue> queue_ = std::make_shared<EngineQueue>();
  std::shared_ptr<EventChannel> channel_ = std::make_shared<EventChannel>();
  std::mutex mutex_;
  std::condition_variable woke_;
  bool pending_ = false;
};

}  // namespace brisvel
