// The engine thread's loop: one unit of work per turn, in the queue's priority,
// with an exception barrier around every unit so the loop always continues.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "protocol/protocol.h"
#include "engine/queue.h"

namespace brisvel {

// What the loop drives. The real implementation is Engine; tests use fakes.
class WorkHandler {
 public:
  virtual ~WorkHandler() = default;
  virtual BackgroundWork background() const = 0;
  // Preparation before a request (see commits_live_edit_first / kills_form_focus_first).
  virtual void commit_live_edit() = 0;
  virtual void kill_form_focus() = 0;
  virtual void handle(EngineRequest request) = 0;
  virtual void render(const RenderItem& item) = 0;
  virtual void preview(const PreviewItem& item) = 0;
  virtual void read_size_batch() = 0;
  virtual void find_step() = 0;
  // Shutdown: every open document closed exactly as by CloseDocument.
  virtual void close_all() = 0;
  // A unit of work threw past its own handling; report it to the user.
  virtual void report_failure(const std::exception_ptr& error) = 0;
};

// Runs until the queue's shutdown flag is seen, then closes every document.
void run_engine_loop(EngineQueue& queue, WorkHandler& handler);

// Builds the handler on the engine thread (this is where PDFium is loaded), or
// returns the message that ends the engine before it serves anything.
using HandlerFactory =
    std::function<std::variant<std::unique_ptr<WorkHandler>, std::string>(EventSink&)>;

// Entry of the "pdf-engine" thread. On a failed start one EngineFailed is sent
// and the thread ends; later pushes are never served.
void engine_thread_main(std::shared_ptr<EngineQueue> queue, EventSink sink,
                        HandlerFactory make_handler);

// Starts the thread (named "pdf-engine") and attaches it to the queue, so that
// queue->shutdown() joins it.
void start_engine_thread(const std::shared_ptr<EngineQueue>& queue, EventSink sink,
                         HandlerFactory make_handler);

}  // namespace brisvel
