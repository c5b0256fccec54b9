/*
 * Checks page layout for a tab: layout_view turns page sizes in points, a view mode, a zoom mode
 * and a viewport into a zoom, one pixel rectangle per page and a content size, then clamps the
 * scroll. A table of cases pins exact rectangles for fit width and fit page in continuous,
 * two-page and single-page views at three UI scales. The other tests cover zoom clamping, tiny
 * panes, NaN input, very long documents, and visible_pages checked against a plain scan. A page's
 * pixel size is its points * 96 / 72 * zoom * scale, rounded, and the margin around pages is 12
 * DIP.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "protocol/protocol.h"
#include "view/navigation.h"
#include "view/page_layout.h"
#include "view/view_layout.h"

namespace brisvel {
namespace {

// Paper sizes in points; A5 landscape is the A4 width at half the A4 height.
constexpr PageSize kA4{595, 842};
constexpr PageSize kA4Landscape{842, 595};
constexpr PageSize kA5Landscape{595, 421};
// NaN sizes, factors and scrolls check that bad input still gives finite, clamped geometry.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One row of the table: the inputs to layout_view and the zoom, rectangles and content size it
// must give. An empty rectangle marks a page that is not placed.
struct LayoutCase {
  const char* name;
  std::vector<PageSize> sizes;
  ViewMode mode;
  ZoomMode zoom_mode;
  Viewport viewport;
  uint32_t current;
  float zoom;
  std::vector<PageRect> rects;
  double content_width, content_height;
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, ZoomRectanglesAndContentSize) {
  const LayoutCase& c = GetParam();
  TabView view;
  view.page_sizes = c.sizes;
  view.view_mode = c.mode;
  view.zoom_mode = c.zoom_mode;
  view.current_page = c.current;
  // layout_view fills zoom, layout and scroll from the view's fields and the viewport; the checks
  // below read only those results.
  layout_view(view, c.viewport);

  EXPECT_NEAR(view.zoom, c.zoom, 1e-6);
  ASSERT_EQ(view.layout.rects.size(), c.rects.size());
  for (size_t i = 0; i < c.rects.size(); ++i) EXPECT_EQ(view.layout.rects[i], c.rects[i]) << i;
  EXPECT_EQ(view.layout.content_width, c.content_width);
  EXPECT_EQ(view.layout.content_height, c.content_height);
  EXPECT_EQ(view.layout.single_page, c.mode == ViewMode::SinglePage);
  // Pages that fit leave no horizontal scroll.
  if (c.content_width == c.viewport.width) {
    EXPECT_EQ(view.scroll_x, 0);
  }
}

// The same 1000 by 800 pixel pane at three UI scales: the fit zoom shrinks as the scale grows,
// while the pixel results stay close.
const Viewport k1000x800{1000, 800, 1.0};
const Viewport k1000x800At125{1000, 800, 1.25};
const Viewport k1000x800At175{1000, 800, 1.75};

// Worked for the first case: 1000 - 2 * 12 = 976 px over 595 * 96 / 72 = 793.3 px gives 1.230252.
// The page is then 842 * 4 / 3 * 1.230252 = 1381 high, so pages start at 12, 1405 and 2798, and
// the content is 2798 + 1381 + 12 = 4191 tall. At 1.25 and 1.75 the margin is 15 and 21 px and the
// zoom is divided by the scale. In two-page view each page gets (976 - 12) / 2 = 482 px, and the
// second column starts at 12 + 482 + 12 = 506.
INSTANTIATE_TEST_SUITE_P(
    , LayoutTable,
    testing::Values(
        LayoutCase{"ContinuousFitWidth",
                   {kA4, kA4, kA4},
                   ViewMode::Continuous,
                   ZoomMode::FitWidth,
                   k1000x800,
                   0,
                   1.230252f,
                   {{12, 12, 976, 1381}, {12, 1405, 976, 1381}, {12, 2798, 976, 1381}},
                   1000,
                   4191},
        LayoutCase{"ContinuousFitWidthAt125",
                   {kA4, kA4, kA4},
                   ViewMode::Continuous,
                   ZoomMode::FitWidth,
                   k1000x800At125,
                   0,
                   0.978151f,
                   {{15, 15, 970, 1373}, {15, 1403, 970, 1373}, {15, 2791, 970, 1373}},
                   1000,
                   4179},
        LayoutCase{"ContinuousFitWidthAt175",
                   {kA4, kA4, kA4},
                   ViewMode::Continuous,
                   ZoomMode::FitWidth,
                   k1000x800At175,
                   0,
                   0.690036f,
                   {{21, 21, 958, 1356}, {21, 1398, 958, 1356}, {21, 2775, 958, 1356}},
                   1000,
                   4152},
        // Rows (1,2), (3,4), (5); the last page is centred alone.
        LayoutCase{"TwoPagesFiveA4",
                   {kA4, kA4, kA4, kA4, kA4},
                   ViewMode::TwoPages,
                   ZoomMode::FitWidth,
                   k1000x800,
                   0,
                   0.607563f,
                   {{12, 12, 482, 682},
                    {506, 12, 482, 682},
                    {12, 706, 482, 682},
                    {506, 706, 482, 682},
                    {259, 1400, 482, 682}},
                   1000,
                   2094},
        // Rounding the fit width up makes the row one pixel wider than the pane.
        LayoutCase{"TwoPagesFiveA4At125",
                   {kA4, kA4, kA4, kA4, kA4},
                   ViewMode::TwoPages,
                   ZoomMode::FitWidth,
                   k1000x800At125,
                   0,
                   0.481513f,
                   {{15, 15, 478, 676},
                    {508, 15, 478, 676},
                    {15, 706, 478, 676},
                    {508, 706, 478, 676},
                    {262, 1397, 478, 676}},
                   1001,
                   2088},
        // The row of 957 px is centred at round(21.5) = 22.
        LayoutCase{"TwoPagesFiveA4At175",
                   {kA4, kA4, kA4, kA4, kA4},
                   ViewMode::TwoPages,
                   ZoomMode::FitWidth,
                   k1000x800At175,
                   0,
                   0.337455f,
                   {{22, 21, 468, 663},
                    {511, 21, 468, 663},
                    {22, 705, 468, 663},
                    {511, 705, 468, 663},
                    {266, 1389, 468, 663}},
                   1000,
                   2073},
        // The short page is centred in its row: (682 - 341) / 2 = 170.5 -> 171.
        LayoutCase{"TwoPagesMixedHeights",
                   {kA4, kA5Landscape, kA4},
                   ViewMode::TwoPages,
                   ZoomMode::FitWidth,
                   k1000x800,
                   0,
                   0.607563f,
                   {{12, 12, 482, 682}, {506, 183, 482, 341}, {259, 706, 482, 682}},
                   1000,
                   1400},
        LayoutCase{"TwoPagesMixedHeightsAt175",
                   {kA4, kA5Landscape, kA4},
                   ViewMode::TwoPages,
                   ZoomMode::FitWidth,
                   k1000x800At175,
                   0,
                   0.337455f,
                   {{22, 21, 468, 663}, {511, 187, 468, 331}, {266, 705, 468, 663}},
                   1000,
                   1389},
        // Only the current page is placed; fit-page takes the smaller fit.
        LayoutCase{"SinglePageFitPage",
                   {kA4, kA4Landscape, kA4},
                   ViewMode::SinglePage,
                   ZoomMode::FitPage,
                   k1000x800,
                   1,
                   0.869359f,
                   {{}, {12, 12, 976, 690}, {}},
                   1000,
                   714},
        LayoutCase{"SinglePageFitPageAt125",
                   {kA4, kA4Landscape, kA4},
                   ViewMode::SinglePage,
                   ZoomMode::FitPage,
                   k1000x800At125,
                   1,
                   0.691211f,
                   {{}, {15, 15, 970, 685}, {}},
                   1000,
                   715},
        // A landscape page in a tall pane: fit-page is the fit-width value.
        LayoutCase{"FitPageLandscapeInTallPane",
                   {kA4Landscape},
                   ViewMode::Continuous,
                   ZoomMode::FitPage,
                   {800, 1200, 1.0},
                   0,
                   0.691211f,
                   {{12, 12, 776, 548}},
                   800,
                   572},
        // Fit zoom never uses less than 50 px (0.063 here), then the 0.1 floor applies.
        LayoutCase{"NarrowPaneZoomFloor",
                   {kA4},
                   ViewMode::Continuous,
                   ZoomMode::FitWidth,
                   {30, 800, 1.0},
                   0,
                   0.1f,
                   {{12, 12, 79, 112}},
                   103,
                   136},
        // A NaN width does not set the reference width and gives a 1-pixel page.
        LayoutCase{"NaNWidthSkipped",
                   {{kNaN, 842}, kA4},
                   ViewMode::Continuous,
                   ZoomMode::FitWidth,
                   k1000x800,
                   0,
                   1.230252f,
                   {{500, 12, 1, 1381}, {12, 1405, 976, 1381}},
                   1000,
                   2798}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(Layout, FreeZoomIsClampedAndFitModesIgnoreTheFactor) {
  const std::vector<PageSize> sizes{kA4};
  // Free zoom keeps the factor within 0.1 to 64, and a NaN factor falls to the floor.
  const Viewport vp{1000, 800, 1.0};
  for (auto [factor, expected] : std::vector<std::pair<float, float>>{
           {100.f, 64.f}, {0.01f, 0.1f}, {kNaN, 0.1f}, {2.5f, 2.5f}}) {
    TabView view;
    view.page_sizes = sizes;
    view.zoom_mode = ZoomMode::Free;
    view.zoom_factor = factor;
    layout_view(view, vp);
    EXPECT_EQ(view.zoom, expected) << factor;
  }
  // In a fit mode the stored factor of 7 is ignored, and the fit-width zoom of the table's first
  // case comes out.
  TabView fit;
  fit.page_sizes = sizes;
  fit.zoom_factor = 7;
  layout_view(fit, vp);
  EXPECT_NEAR(fit.zoom, 1.230252f, 1e-6);
}

// Pages turned 0, 90, 180 and 270 degrees: in two-page view at fit page the
// whole first row, the taller page too, shows when the file opens, whichever
// page of the row is current.
TEST(Layout, FitPageInTwoPagesFitsTheTallerPageOfTheRow) {
  // A wide, low pane makes the row's height the limit: both pages of the first row must lie
  // between 0 and 700 with no scroll.
  const Viewport vp{1400, 700, 1.0};
  for (const auto& sizes : {std::vector<PageSize>{kA4Landscape, kA4, kA4Landscape, kA4},
                            std::vector<PageSize>{kA4, kA4Landscape, kA4, kA4Landscape}}) {
    // Both the landscape-first and the portrait-first order are tried, with either page of the
    // first row current.
    for (uint32_t current : {0u, 1u}) {
      TabView view;
      view.page_sizes = sizes;
      view.view_mode = ViewMode::TwoPages;
      view.zoom_mode = ZoomMode::FitPage;
      view.current_page = current;
      layout_view(view, vp);
      const PageRect& left = view.layout.rects[0];
      const PageRect& right = view.layout.rects[1];
      EXPECT_EQ(view.scroll_y, 0);
      EXPECT_GE(std::min(left.y, right.y), 0);
      EXPECT_LE(std::max(left.bottom(), right.bottom()), vp.height)
          << "current page " << current << ", first page " << sizes[0].w << " wide";
    }
  }
}

// Panes of one pixel or less must give finite geometry and a clamped scroll.
TEST(Layout, TinyPanesStaySane) {
  for (ViewMode mode : {ViewMode::Continuous, ViewMode::TwoPages, ViewMode::SinglePage}) {
    for (ZoomMode zoom_mode : {ZoomMode::FitWidth, ZoomMode::FitPage}) {
      // Widths and heights of 0 and 1, plus a tall pane one pixel wide, at three scales.
      for (Viewport vp : {Viewport{1, 1, 1.0}, Viewport{0, 0, 1.75}, Viewport{1, 2000, 1.25}}) {
        TabView view;
        view.page_sizes.assign(7, kA4);
        view.view_mode = mode;
        view.zoom_mode = zoom_mode;
        // An absurd scroll must come back as the largest scroll the content allows, or 0.
        view.scroll_y = 1e9;
        layout_view(view, vp);
        EXPECT_GE(view.zoom, kMinZoom);
        EXPECT_GE(view.layout.content_width, 1);
        EXPECT_GE(view.layout.content_height, 1);
        EXPECT_EQ(view.scroll_y, std::max(view.layout.content_height - vp.height, 0.0));
        // The current page must stay a valid index into the seven pages.
        EXPECT_LT(view.current_page, 7u);
        for (const PageRect& r : view.layout.rects) EXPECT_TRUE(std::isfinite(r.x + r.y + r.w));
      }
    }
  }
}

TEST(Layout, NaNScrollClampsToZero) {
  TabView view;
  view.page_sizes.assign(3, kA4);
  const Viewport vp{1000, 800, 1.0};
  layout_view(view, vp);
  // A NaN scroll fails every comparison, and clamp_scroll must still turn it into 0.
  view.scroll_x = std::nan("");
  view.scroll_y = std::nan("");
  clamp_scroll(view, vp);
  EXPECT_EQ(view.scroll_x, 0);
  EXPECT_EQ(view.scroll_y, 0);
}

// A float holds whole pixels only up to 2^24; 2,000 A4 pages at zoom 64 are
// 143 million pixels tall.
TEST(Layout, LongDocumentAtTopZoomKeepsWholePixels) {
  TabView view;
  view.page_sizes.assign(2000, kA4);
  view.zoom_mode = ZoomMode::Free;
  view.zoom_factor = 64;
  const Viewport vp{1600, 1000, 1.0};
  layout_view(view, vp);

  // Each page is round(842 * 64 * 4 / 3) = 71851 px high, so page i starts at 12 + i * 71863 and
  // the content is 2000 * 71863 + 12 px.
  const double h = std::round(842.0 * 64 * 96 / 72);
  for (uint32_t i = 0; i < 2000; ++i) ASSERT_EQ(view.layout.rects[i].y, 12 + i * (h + 12)) << i;
  EXPECT_EQ(view.layout.content_height, 2000 * (h + 12) + 12);

  // go_to_page leaves one 12-pixel gap above the page's top. A further one-pixel scroll must then
  // land exactly and not be lost to rounding.
  go_to_page(view, vp, 1999, false);
  EXPECT_EQ(view.scroll_y, view.layout.rects[1999].y - 12);
  EXPECT_EQ(view.current_page, 1999u);
  const double before = view.scroll_y;
  scroll_view(view, vp, 0, 1, false);
  EXPECT_EQ(view.scroll_y, before + 1);
  // The band just above page 1999's top meets only page 1998.
  const PageRect& last = view.layout.rects[1999];
  // Ranges are half open: page 1998's bottom is exactly 12 px above page 1999's top, so the band
  // from 13 to 12 px above touches only 1998.
  EXPECT_EQ(visible_pages(view.layout, last.y - 13, last.y - 12), (PageRange{1998, 1999}));
  EXPECT_TRUE(visible_pages(view.layout, last.y - 12, last.y).empty())
      << "the gap above the last page meets no page";
}

// The binary search must find exactly what a scan over every page finds.
TEST(Layout, VisiblePagesAgreesWithAScan) {
  // A fixed seed gives the same random cases on every run.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> side(50, 1500);
  for (ViewMode mode : {ViewMode::Continuous, ViewMode::TwoPages, ViewMode::SinglePage}) {
    for (int round = 0; round < 40; ++round) {
      TabView view;
      const int n = 1 + int(random() % 30);
      // Up to 30 pages of 50 to 1500 points, at scales 1.0 to 1.75, give rows of mixed heights in
      // two-page view.
      for (int i = 0; i < n; ++i) view.page_sizes.push_back({side(random), side(random)});
      view.view_mode = mode;
      view.current_page = random() % n;
      const Viewport vp{900, 700, 1.0 + (random() % 4) * 0.25};
      layout_view(view, vp);
      const PageLayout& layout = view.layout;
      std::uniform_real_distribution<double> y(-100, layout.content_height + 100);
      for (int probe = 0; probe < 60; ++probe) {
        const double top = y(random);
        // Every third probe band is one pixel high; the others get random heights.
        const double bottom = top + (probe % 3 == 0 ? 1 : 0.5 + std::abs(y(random)) / 4);
        int64_t first = -1, last = -1;
        // The reference scan takes the first page whose bottom is below the band's top and the
        // last page whose top is above the band's bottom. In single-page view only the placed page
        // counts.
        for (int i = 0; i < n; ++i) {
          const PageRect& r = layout.rects[i];
          if (layout.single_page && uint32_t(i) != layout.single_index) continue;
          if (first < 0 && r.bottom() > top) first = i;
          if (r.y < bottom) last = i;
        }
        if (layout.single_page) {
          const PageRect& r = layout.rects[layout.single_index];
          first = last = (r.y < bottom && top < r.bottom()) ? int64_t(layout.single_index) : -1;
        }
        const PageRange got = visible_pages(layout, top, bottom);
        // When the band falls into a gap, last ends up before first, and an empty answer is
        // expected, as when nothing qualifies at all.
        if (first < 0 || last < first) {
          EXPECT_TRUE(got.empty()) << top << " " << bottom;
        } else {
          EXPECT_EQ(got, (PageRange{uint32_t(first), uint32_t(last + 1)})) << top << " " << bottom;
        }
      }
    }
  }
}

}  // namespace
}  // namespace brisvel
