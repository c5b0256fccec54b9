#include <gtest/gtest.h>

#include "view/base_budget.h"
#include "view/scroll_rehearsal.h"

namespace brisvel {
namespace {

// A steady scroll from top to bottom renders each page's base bitmap once and
// never twice, and the caches stay within the budget plus one screen of tiles.
TEST(ScrollRehearsal, EveryPageIsRenderedOnceWithinTheBudget) {
  struct Case {
    const char* name;
    ZoomMode zoom_mode;
    float zoom;
    ViewMode mode;
  };
  for (const Case& c : {Case{"fit width", ZoomMode::FitWidth, 1, ViewMode::Continuous},
                        Case{"400%", ZoomMode::Free, 4, ViewMode::Continuous},
                        Case{"two pages at 400%", ZoomMode::Free, 4, ViewMode::TwoPages},
                        Case{"single page", ZoomMode::Free, 2, ViewMode::SinglePage}}) {
    ScrollRehearsal setup;
    setup.page_count = 120;
    setup.zoom_mode = c.zoom_mode;
    setup.zoom_factor = c.zoom;
    setup.view_mode = c.mode;
    setup.viewport = {1600, 1000, 1.0};
    const RehearsalReport report = rehearse_scroll(setup);
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(report.settled);
    EXPECT_EQ(report.pages_shown, 120u);
    EXPECT_EQ(report.base_renders, 120u);
    EXPECT_EQ(report.repeated_base_renders, 0u);
    EXPECT_LE(report.peak_base_bytes, kBaseBudgetBytes);
    // Tiles only for pages in view: the pane plus at most 512 px of margin and
    // snapping on each axis, per page row in view.
    const uint64_t rows_in_view = c.mode == ViewMode::TwoPages ? 4 : 2;
    EXPECT_LE(report.peak_detail_bytes, (1600 + 512) * (1000 + 512 * rows_in_view) * 4 *
                                            (c.mode == ViewMode::TwoPages ? 2 : 1));
  }
}

// At 400% a base bitmap is about 12 MB, so 120 pages must have run into the
// budget on the way down.
TEST(ScrollRehearsal, ALongScrollAtHighZoomReachesTheBudget) {
  ScrollRehearsal setup;
  setup.page_count = 120;
  setup.zoom_mode = ZoomMode::Free;
  setup.zoom_factor = 4;
  setup.viewport = {1600, 1000, 1.0};
  const RehearsalReport report = rehearse_scroll(setup);
  EXPECT_GT(report.peak_base_bytes, kBaseBudgetBytes - 13'000'000);
  EXPECT_GT(report.detail_renders, 120u);
}

}  // namespace
}  // namespace brisvel
