// Raw PDFium against the engine pipeline, for the same pages at the same pixel
// sizes, in one run. The pipeline side plays the UI: it replaces the render list
// after every batch of events, as the view does after each layout pass, and
// counts the pages it receives twice.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/pdfium/file_access.h"
#include "engine/render.h"
#include "threaded_engine.h"
#include "bench_document.h"
#include "fixtures/pdf_writer.h"

using namespace brisvel;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<RenderItem> items_for(DocId doc, const std::vector<PageSize>& sizes, uint32_t width_px,
                                  size_t max_pages) {
  std::vector<RenderItem> items;
  for (uint32_t p = 0; p < std::min(sizes.size(), max_pages); ++p) {
    const uint32_t h = static_cast<uint32_t>(width_px * sizes[p].h / sizes[p].w + 0.5f);
    items.push_back({doc, p, width_px, h, 0, 0, width_px, std::min(h, kMaxBitmapSide), 0});
  }
  return items;
}

double raw_seconds(const pdfium::PdfiumLibrary& lib, const std::filesystem::path& path,
                   const std::vector<RenderItem>& items) {
  auto opened = pdfium::open_file_document(lib, path, std::nullopt);
  auto& file = std::get<pdfium::FileDocument>(opened);
  const auto start = Clock::now();
  for (const auto& item : items) {
    pdfium::PageHandle page(&lib, lib.FPDF_LoadPage(file.document.get(), int(item.page)));
    auto pixels = render_item(lib, page.get(), nullptr, item);
    if (!pixels) std::fprintf(stderr, "raw render failed on page %u\n", item.page);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Pipeline {
  ThreadedEngine engine;
  EngineQueue* queue = &engine.queue();

  std::vector<EngineEvent> wait_events() { return engine.wait_events(); }

  std::vector<PageSize> open(const std::filesystem::path& path, DocId doc) {
    queue->push_open(OpenDocument{path, std::nullopt, doc});
    std::optional<std::vector<PageSize>> sizes;
    // The engine reads the first pages' rotations in the background after the
    // open; the raw side must not run PDFium on this thread while it does.
    bool rotations = false;
    while (!sizes || (!sizes->empty() && !rotations))
      for (auto& e : wait_events()) {
        if (auto* opened = std::get_if<DocumentOpened>(&e)) sizes = opened->page_sizes;
        if (std::holds_alternative<OpenFailed>(e)) return {};
        if (auto* report = std::get_if<PageSizesChanged>(&e); report && report->rotations)
          rotations = true;
      }
    return *sizes;
  }

  // Seconds until every item arrived; `duplicates` counts items received again.
  // The document is opened afresh outside the timing, so no page is cached.
  double run(const std::filesystem::path& path, DocId doc, std::vector<RenderItem> items,
             int& duplicates) {
    queue->push(CloseDocument{doc});
    open(path, doc);
    for (auto& item : items) item.doc = doc;
    std::vector<RenderItem> received;
    const auto start = Clock::now();
    queue->set_render_list(items);
    while (received.size() < items.size()) {
      for (auto& e : wait_events()) {
        auto* page = std::get_if<PageRendered>(&e);
        if (!page) continue;
        if (std::find(received.begin(), received.end(), page->item) != received.end())
          ++duplicates;
        else
          received.push_back(page->item);
      }
      std::vector<RenderItem> still_wanted;
      for (const auto& item : items)
        if (std::find(received.begin(), received.end(), item) == received.end())
          still_wanted.push_back(item);
      queue->set_render_list(still_wanted);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  // Every page at 96 dpi, in page order, as one render list; seconds until
  // the last one arrived.
  double run_all_pages(const std::filesystem::path& path, DocId doc,
                       const std::vector<PageSize>& sizes) {
    queue->push(CloseDocument{doc});
    open(path, doc);
    std::vector<RenderItem> items;
    for (uint32_t p = 0; p < sizes.size(); ++p) {
      const auto w = std::max(1u, static_cast<uint32_t>(sizes[p].w * 96 / 72 + 0.5f));
      const auto h = std::max(1u, static_cast<uint32_t>(sizes[p].h * 96 / 72 + 0.5f));
      items.push_back({doc, p, w, h, 0, 0, w, std::min(h, kMaxBitmapSide), 0});
    }
    std::set<uint32_t> received;
    const auto start = Clock::now();
    queue->set_render_list(items);
    while (received.size() < items.size())
      for (auto& e : wait_events())
        if (auto* page = std::get_if<PageRendered>(&e)) received.insert(page->item.page);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

// mutool rendering every page at 96 dpi without writing them, process start
// included; negative when mutool is missing or failed.
double mutool_all_pages_seconds(const std::filesystem::path& path) {
  if (std::system("command -v mutool > /dev/null") != 0) return -1;
  const std::string command = "mutool draw -q -r 96 '" + path.string() + "' > /dev/null 2>&1";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  auto loaded = pdfium::load_pdfium(pdfium::program_dir());
  if (auto* message = std::get_if<std::string>(&loaded)) {
    std::fprintf(stderr, "%s\n", message->c_str());
    return 1;
  }
  const auto& lib = *std::get<std::shared_ptr<const pdfium::PdfiumLibrary>>(loaded);

  fixtures::TempDir dir;
  std::vector<std::pair<std::string, std::filesystem::path>> documents;
  fixtures::write_file(dir / "generated.pdf", generated_document(24));
  documents.emplace_back("generated", dir / "generated.pdf");
  for (int i = 1; i < argc; ++i)
    documents.emplace_back(std::filesystem::path(argv[i]).stem().string(), argv[i]);

  constexpr int kRounds = 5;
  double raw_total = 0, pipeline_total = 0;
  int duplicates = 0;
  Pipeline pipeline;
  DocId next_doc = 1;
  for (const auto& [name, path] : documents) {
    const DocId doc = next_doc++;
    const auto sizes = pipeline.open(path, doc);
    if (sizes.empty()) {
      std::fprintf(stderr, "%s: cannot be opened, skipped\n", path.c_str());
      continue;
    }
    for (uint32_t width : {200u, 1200u}) {
      const auto items = items_for(doc, sizes, width, 12);
      double raw_best = 1e9, pipeline_best = 1e9;
      for (int round = 0; round < kRounds; ++round) {
        raw_best = std::min(raw_best, raw_seconds(lib, path, items));
        pipeline_best = std::min(pipeline_best, pipeline.run(path, doc, items, duplicates));
      }
      std::printf("%s_%upx_raw_ms: %.1f\n", name.c_str(), width, raw_best * 1000);
      std::printf("%s_%upx_pipeline_ms: %.1f\n", name.c_str(), width, pipeline_best * 1000);
      raw_total += raw_best;
      pipeline_total += pipeline_best;
    }
    if (name == "generated") continue;
    // The whole file, as reading it through would: beside mutool on the same pages.
    const double all_s = pipeline.run_all_pages(path, doc, sizes);
    const double mutool_s = mutool_all_pages_seconds(path);
    const std::string file = path.filename().string();
    std::printf("render_all_96dpi_ms[%s]: %.1f\n", file.c_str(), all_s * 1000);
    if (mutool_s > 0) {
      std::printf("mutool_draw_96dpi_ms[%s]: %.1f\n", file.c_str(), mutool_s * 1000);
      std::printf("render_all_ratio[%s]: %.3f\n", file.c_str(), all_s / mutool_s);
    } else {
      std::printf("mutool_draw_96dpi_ms[%s]: unavailable\n", file.c_str());
    }
  }
  if (raw_total > 0) std::printf("render_ratio: %.3f\n", pipeline_total / raw_total);
  std::printf("duplicate_renders: %d\n", duplicates);
  return 0;
}
