// Scrolling through a long document, top to bottom, one wheel notch a pass,
// against an engine that renders every wished item at once: the cost of the
// view's own work per pass (scroll, plan, filing results, the budget), how many
// renders each page shown cost, and how much memory the caches reached.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "view/base_budget.h"
#include "view/navigation.h"
#include "view/render_plan.h"
#include "view/scroll_input.h"
#include "view/scroll_rehearsal.h"
#include "view/view_layout.h"

using namespace brisvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// A 1600 x 1000 pane at scale 1.
constexpr Viewport kViewport{1600, 1000, 1.0};

struct Scenario {
  const char* name;
  ZoomMode zoom_mode;
  float zoom_factor;
};

// The window's pass on every scroll: a relayout of the whole document, then the
// plan and the budget. The rehearsal steps the scroll without relaying out, so
// this walks the same scroll on its own, timing only the view's part; filing the
// results stands in for the engine and is left out.
double layout_plan_pass_us(const ScrollRehearsal& setup) {
  TabView view = rehearsal_view(setup);
  const Viewport& viewport = setup.viewport;
  RenderState state;
  TabRenderCache cache;
  TabRenderCache* caches[] = {&cache};
  const PaneRenderInput pane{1, &view, viewport, &cache};
  const BitmapHandle image = std::make_shared<int>(0);
  const double step = wheel_distance(-120, viewport.ui_scale);

  Clock::duration spent{};
  uint64_t passes = 0;
  for (;;) {
    const auto start = Clock::now();
    layout_view(view, viewport);
    const RenderPlan plan = plan_renders(state, {&pane, 1}, nullptr);
    enforce_base_budget(caches, state.generation());
    spent += Clock::now() - start;
    ++passes;
    for (const RenderItem& item : plan.items) state.file_result(cache, item, image);
    const double before = view.scroll_y;
    scroll_view(view, viewport, 0, step, true);
    if (view.scroll_y == before) break;
  }
  return std::chrono::duration<double, std::micro>(spent).count() / double(passes);
}

void run(const Scenario& scenario) {
  ScrollRehearsal setup;
  setup.page_count = 1000;
  setup.page_size = {595, 842};
  setup.view_mode = ViewMode::Continuous;
  setup.zoom_mode = scenario.zoom_mode;
  setup.zoom_factor = scenario.zoom_factor;
  setup.viewport = kViewport;

  // The counts are the same every round; the best time is the one least
  // disturbed by whatever else the machine does.
  constexpr int kRounds = 3;
  RehearsalReport report;
  double best_seconds = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    report = rehearse_scroll(setup);
    best_seconds =
        std::min(best_seconds, std::chrono::duration<double>(Clock::now() - start).count());
  }

  const char* n = scenario.name;
  const double passes = double(std::max<uint64_t>(report.passes, 1));
  const double shown = double(std::max<uint64_t>(report.pages_shown, 1));
  std::printf("view_%s_passes: %llu\n", n, (unsigned long long)report.passes);
  // Scroll step, plan, filing the results and the budget.
  std::printf("view_%s_rehearsal_pass_us: %.2f\n", n, best_seconds * 1e6 / passes);
  double layout_plan_us = 1e9;
  for (int round = 0; round < kRounds; ++round)
    layout_plan_us = std::min(layout_plan_us, layout_plan_pass_us(setup));
  std::printf("view_%s_layout_plan_pass_us: %.2f\n", n, layout_plan_us);
  std::printf("view_%s_pages_shown: %llu\n", n, (unsigned long long)report.pages_shown);
  std::printf("view_%s_base_renders_per_page_shown: %.3f\n", n, report.base_renders / shown);
  std::printf("view_%s_repeated_base_renders: %llu\n", n,
              (unsigned long long)report.repeated_base_renders);
  std::printf("view_%s_detail_renders: %llu\n", n, (unsigned long long)report.detail_renders);
  std::printf("view_%s_detail_renders_per_page_shown: %.2f\n", n,
              report.detail_renders / shown);
  std::printf("view_%s_peak_base_mib: %.1f\n", n, report.peak_base_bytes / kMiB);
  std::printf("view_%s_peak_detail_mib: %.1f\n", n, report.peak_detail_bytes / kMiB);
  // The sum of the two peaks: at least the peak of the sum. The goal is the
  // budget plus one screen of tiles.
  std::printf("view_%s_peak_base_plus_detail_mib: %.1f\n", n,
              (report.peak_base_bytes + report.peak_detail_bytes) / kMiB);
  std::printf("view_%s_settled: %d\n", n, report.settled ? 1 : 0);
}

}  // namespace

int main() {
  std::printf("view_base_budget_mib: %.1f\n", kBaseBudgetBytes / kMiB);
  std::printf("view_one_screen_mib: %.1f\n", kViewport.width * kViewport.height * 4 / kMiB);
  run({"fit_width", ZoomMode::FitWidth, 1.0f});
  run({"400pct", ZoomMode::Free, 4.0f});
  return 0;
}
