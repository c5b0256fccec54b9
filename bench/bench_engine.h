// The engine driven directly on the benchmark's thread: one document opened,
// tool jobs run one at a time, their failures reported on standard error.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/engine.h"

namespace brisvel {

class BenchEngine {
 public:
  explicit BenchEngine(const std::filesystem::path& pdf)
      : lib_(std::get<std::shared_ptr<const pdfium::PdfiumLibrary>>(
            pdfium::load_pdfium(pdfium::program_dir()))) {
    engine_.handle(OpenDocument{pdf, std::nullopt, kDoc});
    for (EngineEvent& event : channel_->drain())
      if (auto* opened = std::get_if<DocumentOpened>(&event)) page_sizes_ = opened->page_sizes;
  }

  static constexpr DocId kDoc = 1;

  // Handles one request; the events it sent.
  std::vector<EngineEvent> handle(EngineRequest request) {
    engine_.handle(std::move(request));
    return channel_->drain();
  }
  Engine& engine() { return engine_; }

  // Empty when the document did not open.
  const std::vector<PageSize>& page_sizes() const { return page_sizes_; }

  // Renders one item as the engine thread would; the events that answer it.
  std::vector<EngineEvent> render(const RenderItem& item) {
    engine_.render(item);
    return channel_->drain();
  }

  void run(ToolJob job) {
    engine_.handle(RunTool{std::move(job), 1});
    for (auto& event : channel_->drain())
      if (auto* finished = std::get_if<ToolFinished>(&event))
        if (auto* failure = std::get_if<Message>(&finished->result))
          std::fprintf(stderr, "job failed: %s (%s)\n", failure->c_str(), finished->cause.c_str());
  }

 private:
  std::shared_ptr<const pdfium::PdfiumLibrary> lib_;
  std::shared_ptr<EventChannel> channel_ = std::make_shared<EventChannel>();
  EventSink sink_{channel_, [] {}};
  Engine engine_{lib_, sink_};
  std::vector<PageSize> page_sizes_;
};

}  // namespace brisvel
