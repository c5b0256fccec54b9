/*
 * Runs the engine thread. A handler is built through the factory, then each turn takes one unit of
 * work from the queue and passes it to the matching WorkHandler method. Every call runs inside
 * guarded, which hands any exception to report_failure and swallows one thrown while reporting, so
 * no unit can end the loop. The handler's background state goes to the queue before each take. A
 * ShutdownTurn leaves the loop, and close_all runs last.
 */
#include "engine/engine_loop.h"

#include <pthread.h>

namespace brisvel {
namespace {

template <typename F>
void guarded(WorkHandler& handler, F&& unit) {
  try {
    unit();
  } catch (...) {
    try {
      handler.report_failure(std::current_exception());
    } catch (...) {
      // Reporting itself failed (no memory): the loop must still go on.
    }
  }
}

struct TurnRunner {
  WorkHandler& handler;

  void operator()(ShutdownTurn) const {}
  // A pending live edit is committed, and form focus dropped, before requests whose kind calls for
  // it. Each runs under its own guard, so a failure there still lets the request run.
  void operator()(EngineRequest& request) const {
    const RequestKind kind = kind_of(request);
    if (commits_live_edit_first(kind)) guarded(handler, [&] { handler.commit_live_edit(); });
    if (kills_form_focus_first(kind)) guarded(handler, [&] { handler.kill_form_focus(); });
    guarded(handler, [&] { handler.handle(std::move(request)); });
  }
  void operator()(const RenderItem& item) const {
    guarded(handler, [&] { handler.render(item); });
  }
  void operator()(const PreviewItem& item) const {
    guarded(handler, [&] { handler.preview(item); });
  }
  void operator()(SizeBatchTurn) const {
    guarded(handler, [&] { handler.read_size_batch(); });
  }
  void operator()(FindStepTurn) const {
    guarded(handler, [&] { handler.find_step(); });
  }
};

}  // namespace

void run_engine_loop(EngineQueue& queue, WorkHandler& handler) {
  for (;;) {
    BackgroundWork background;
    // If background() throws, the default BackgroundWork stands, so this take is told of no
    // pending size reads or find steps.
    guarded(handler, [&] { background = handler.background(); });
    Work work = queue.take(background);
    if (std::holds_alternative<ShutdownTurn>(work)) break;
    std::visit(TurnRunner{handler}, work);
  }
  guarded(handler, [&] { handler.close_all(); });
}

void engine_thread_main(std::shared_ptr<EngineQueue> queue, EventSink sink,
                        HandlerFactory make_handler) {
  std::variant<std::unique_ptr<WorkHandler>, std::string> made;
  // A throwing factory ends the start like a returned message: what() for a std::exception, a
  // fixed text otherwise.
  try {
    made = make_handler(sink);
  } catch (const std::exception& e) {
    made = std::string(e.what());
  } catch (...) {
    made = std::string("engine start failed");
  }
  if (auto* message = std::get_if<std::string>(&made)) {
    sink.send(EngineFailed{*message});
    return;
  }
  auto& handler = std::get<std::unique_ptr<WorkHandler>>(made);
  run_engine_loop(*queue, *handler);
}

void start_engine_thread(const std::shared_ptr<EngineQueue>& queue, EventSink sink,
                         HandlerFactory make_handler) {
  std::thread thread(
      [queue, sink = std::move(sink), make = std::move(make_handler)]() mutable {
        pthread_setname_np(pthread_self(), "pdf-engine");
        engine_thread_main(queue, std::move(sink), std::move(make));
      });
  queue->attach_thread(std::move(thread));
}

}  // namespace brisvel
