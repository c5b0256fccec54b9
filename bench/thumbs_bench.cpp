// The side panel's thumbnails of a 2,000-page document: the time from opening
// the panel to every thumbnail of its first screen rendered and filed, and the
// thumbnail cache's memory after scrolling the list from end to end, with the
// engine rendering on this thread exactly what each plan wishes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "bench_document.h"
#include "bench_engine.h"
#include "fixtures/pdf_writer.h"
#include "view/render_plan.h"
#include "view/side_panel.h"

using namespace brisvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// The list area of an 800-pixel-high window at scale 1: less chrome and header.
constexpr double kListHeight = 800 - 74 - 36;

struct Panel {
  BenchEngine& engine;
  RenderState state;
  TabRenderCache cache;
  ThumbLayout layout;

  // One layout pass at `scroll`: plans, renders what it wishes, files it.
  void pass(double scroll) {
    const ThumbnailRenderInput input{BenchEngine::kDoc, layout.rects, scroll,
                                     scroll + kListHeight, &cache};
    const RenderPlan plan = plan_renders(state, {}, &input);
    for (const RenderItem& item : plan.items)
      for (EngineEvent& event : engine.render(item))
        if (auto* rendered = std::get_if<PageRendered>(&event))
          state.file_result(cache, rendered->item,
                            std::make_shared<Pixels>(std::move(rendered->pixels)));
  }

  double thumbnail_mib() const {
    uint64_t bytes = 0;
    for (const auto& [page, bitmap] : cache.thumbnail) bytes += bitmap.bytes();
    return double(bytes) / kMiB;
  }
};

}  // namespace

int main() {
  fixtures::TempDir dir;
  fixtures::write_file(dir / "manual.pdf", generated_document(2000));
  BenchEngine engine(dir / "manual.pdf");
  const std::vector<PageSize>& sizes = engine.page_sizes();
  if (sizes.size() != 2000) {
    std::fprintf(stderr, "the generated document did not open\n");
    return 1;
  }

  Panel panel{engine, {}, {}, {}};
  const auto start = Clock::now();
  panel.layout = layout_thumbnails(sizes, 188, 1);
  panel.pass(0);
  const double first_screen_ms =
      std::chrono::duration<double, std::milli>(Clock::now() - start).count();

  double peak = panel.thumbnail_mib();
  const double end = std::max(panel.layout.content_height - kListHeight, 0.0);
  for (double scroll = 0; scroll <= end; scroll += kListHeight / 2) {
    panel.pass(scroll);
    peak = std::max(peak, panel.thumbnail_mib());
  }
  std::printf("thumbs_first_screen_ms: %.1f\n", first_screen_ms);
  std::printf("thumb_cache_mib: %.1f\n", panel.thumbnail_mib());
  std::printf("thumb_cache_peak_mib: %.1f\n", peak);
  return 0;
}
