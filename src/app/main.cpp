// Until the window exists, the program opens the files it is given on the engine
// thread and reports what it found, so the engine can be tried from a shell.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/queue.h"
#include "i18n/tr.h"

using namespace brisvel;

// With no files given there is nothing for the engine to do, so the program prints a note and
// exits with success before starting any threads.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::puts("brisvel: the window is not built yet; give PDF files to open them on the engine.");
    return 0;
  }
  set_ui_language(UiLanguage::En);
  auto queue = std::make_shared<EngineQueue>();
  auto channel = std::make_shared<EventChannel>();
  std::mutex mutex;
  std::condition_variable woke;
  bool pending_wake = false;
  // The engine thread runs this after each event it puts on the channel. Setting pending_wake
  // under the mutex means a wake that comes before main reaches wait is not lost.
  EventSink sink(channel, [&] {
    std::lock_guard lock(mutex);
    pending_wake = true;
    woke.notify_one();
  });
  start_engine_thread(queue, sink, Engine::factory(pdfium::program_dir()));

  const int files = argc - 1;
  for (int i = 1; i < argc; ++i)
    queue->push_open(OpenDocument{argv[i], std::nullopt, static_cast<DocId>(i)});

  int answered = 0;
  bool failed = false;
  // Each file is answered once, either opened or failed. An EngineFailed stops the loop at once
  // without waiting for the remaining files.
  while (answered < files && !failed) {
    {
      std::unique_lock lock(mutex);
      woke.wait(lock, [&] { return pending_wake; });
      // The flag is cleared before draining, so events that arrive during the drain set it again
      // and the next wait returns at once.
      pending_wake = false;
    }
    for (auto& event : channel->drain()) {
      if (auto* opened = std::get_if<DocumentOpened>(&event)) {
        const char* name = argv[opened->doc];
        // A document with no pages still counts as answered.
        if (opened->page_sizes.empty()) {
          std::printf("%s: %s\n", name, std::string(tr("쪽이 없는 문서입니다", "This document has no pages")).c_str());
        } else {
          const PageSize first = opened->page_sizes.front();
          std::printf("%s: %zu pages, first page %.1f x %.1f pt%s\n", name,
                      opened->page_sizes.size(), first.w, first.h,
                      opened->has_form ? ", with a form" : "");
        }
        ++answered;
      } else if (auto* open_failed = std::get_if<OpenFailed>(&event)) {
        std::printf("%s: %s (%s)%s\n", argv[open_failed->doc],
                    std::string(tr("문서를 열지 못했습니다", "Could not open the document")).c_str(),
                    open_failed->message.c_str(),
                    open_failed->needs_password ? ", a password is needed" : "");
        ++answered;
      } else if (auto* engine_failed = std::get_if<EngineFailed>(&event)) {
        std::printf("brisvel: %s\n", engine_failed->message.c_str());
        failed = true;
      }
    }
  }
  queue->shutdown();
  // Only an engine failure gives exit code 1. Files that failed to open still exit 0.
  return failed ? 1 : 0;
}
