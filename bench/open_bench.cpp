// Opening a document up to its first page, as the window waits for it: from
// the open request to DocumentOpened, and to page 1 rendered at 96 dpi. Beside
// it, pdftoppm making the same first page from the file, process start included.
// Usage: open_bench [PDF ...]; without files, a generated 300-page document.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_document.h"
#include "engine/engine.h"
#include "threaded_engine.h"
#include "fixtures/pdf_writer.h"

using namespace brisvel;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Opening {
  double opened_ms = -1, first_page_ms = -1;
};

// The best of three, each in a fresh engine, so the file is in the page cache
// for every run alike.
Opening open_once(const std::filesystem::path& path) {
  ThreadedEngine engine;
  const auto start = Clock::now();
  engine.queue().push_open(OpenDocument{path, std::nullopt, 1});
  Opening result;
  while (result.first_page_ms < 0)
    for (auto& e : engine.wait_events()) {
      if (auto* opened = std::get_if<DocumentOpened>(&e)) {
        result.opened_ms = ms_since(start);
        if (opened->page_sizes.empty()) return result;
        const PageSize size = opened->page_sizes[0];
        const auto w = static_cast<uint32_t>(size.w * 96 / 72 + 0.5f);
        const auto h = static_cast<uint32_t>(size.h * 96 / 72 + 0.5f);
        engine.queue().set_render_list(
            {RenderItem{1, 0, w, h, 0, 0, w, std::min(h, kMaxBitmapSide), 0}});
      }
      if (std::holds_alternative<PageRendered>(e)) result.first_page_ms = ms_since(start);
      if (std::holds_alternative<OpenFailed>(e)) return result;
    }
  return result;
}

double pdftoppm_ms(const std::filesystem::path& path, const std::filesystem::path& out) {
  const std::string command = "pdftoppm -q -f 1 -l 1 -r 96 -png '" + path.string() + "' '" +
                              out.string() + "' > /dev/null 2>&1";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  fixtures::TempDir dir;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
  if (files.empty()) {
    files.push_back(dir / "generated.pdf");
    fixtures::write_file(files.back(), generated_document(300));
  }
  for (const auto& path : files) {
    Opening best{1e9, 1e9};
    double peer = 1e9;
    for (int run = 0; run < 3; ++run) {
      const Opening once = open_once(path);
      if (once.first_page_ms < 0) {
        std::printf("open_first_page_ms[%s]: failed\n", path.filename().string().c_str());
        best.first_page_ms = -1;
        break;
      }
      best.opened_ms = std::min(best.opened_ms, once.opened_ms);
      best.first_page_ms = std::min(best.first_page_ms, once.first_page_ms);
      peer = std::min(peer, pdftoppm_ms(path, dir / "peer"));
    }
    if (best.first_page_ms < 0) continue;
    const std::string file = path.filename().string();
    const char* name = file.c_str();
    std::printf("open_ms[%s]: %.1f\n", name, best.opened_ms);
    std::printf("open_first_page_ms[%s]: %.1f\n", name, best.first_page_ms);
    if (peer > 0 && peer < 1e9) {
      std::printf("pdftoppm_first_page_ms[%s]: %.1f\n", name, peer);
      std::printf("open_first_page_ratio[%s]: %.3f\n", name, best.first_page_ms / peer);
    }
  }
  return 0;
}
