/*
 * Checks how a tab's view responds to zoom steps, zoom-mode changes, page navigation, keys,
 * scrolling and resizes, all built on layout_view. Each test lays out a document of A4 or random
 * pages, drives the navigation functions, then reads back the zoom, scroll, current page and
 * layout rectangles. anchor_at, point_in_page and page_rect_on_screen are the means of checking
 * that a point on a page stays under the pointer, or at the pane's top, while the geometry
 * changes. Scroll targets are written as a page's top minus its 12-pixel gap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "view/navigation.h"
#include "view/page_layout.h"
#include "view/page_mapping.h"
#include "view/view_layout.h"
#include "view/zoom.h"

namespace brisvel {
namespace {

constexpr PageSize kA4{595, 842};

// Lays out pages of A4 in the given modes, so each test starts from a finished layout whose scroll
// and current page were set by layout_view.
TabView document(uint32_t pages, ViewMode mode, const Viewport& vp, ZoomMode zoom_mode,
                 float zoom_factor = 1) {
  TabView view;
  view.page_sizes.assign(pages, kA4);
  view.view_mode = mode;
  view.zoom_mode = zoom_mode;
  view.zoom_factor = zoom_factor;
  layout_view(view, vp);
  return view;
}

// The largest scroll: the content height less the pane height, or 0 when the content fits.
double max_scroll_y(const TabView& view, const Viewport& vp) {
  return std::max(view.layout.content_height - vp.height, 0.0);
}

TEST(ZoomStep, SnapsOnStopsItCrossesAndClamps) {
  struct Case {
    float from;
    bool in;
    float to;
  };
  // A step multiplies or divides by 1.1 but stops on any stop it would cross, such as 0.5, 1, 2, 4
  // and 8, and it stays within 0.1 to 64. So 7.5 * 1.1 = 8.25 passes 8 and stops there, 60 * 1.1 =
  // 66 is cut to 64, and a step that starts on 1.0 leaves it.
  for (const Case& c : std::vector<Case>{{0.95f, true, 1.0f},
                                         {1.0f, true, 1.1f},
                                         {1.05f, false, 1.0f},
                                         {0.52f, false, 0.5f},
                                         {60.0f, true, 64.0f},
                                         {0.105f, false, 0.1f},
                                         {7.5f, true, 8.0f},
                                         {1.0f, false, 1.0f / 1.1f},
                                         {3.9f, true, 4.0f},
                                         {2.1f, false, 2.0f},
                                         {64.0f, true, 64.0f},
                                         {0.1f, false, 0.1f}}) {
    EXPECT_NEAR(stepped_zoom(c.from, c.in), c.to, 1e-6) << c.from << (c.in ? " in" : " out");
  }
}

TEST(ZoomStep, SwitchesToFreeZoom) {
  const Viewport vp{1000, 800, 1.0};
  TabView view = document(3, ViewMode::Continuous, vp, ZoomMode::FitWidth);
  const float fit = view.zoom;
  // A step from a fit zoom starts from the fitted value, here 1.230252, and stores the result as
  // the free factor.
  zoom_step(view, vp, true);
  EXPECT_EQ(view.zoom_mode, ZoomMode::Free);
  EXPECT_NEAR(view.zoom, fit * 1.1f, 1e-5);
  EXPECT_EQ(view.zoom_factor, view.zoom);
}

// After zooming about a point of a page, that page point is still under the
// pointer, unless the scroll had to be clamped.
TEST(ZoomStep, KeepsThePagePointUnderThePointer) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> side(200, 1200);
  std::uniform_real_distribution<double> unit(0, 1);
  // A fixed pane origin: client points are pointer points shifted by it.
  const PointD origin{188, 74};
  int checked = 0;
  for (int round = 0; round < 600; ++round) {
    const ViewMode mode = ViewMode(random() % 3);
    const Viewport vp{1200, 900, 1.0 + (random() % 4) * 0.25};
    TabView view;
    for (int i = 0; i < 9; ++i) view.page_sizes.push_back({side(random), side(random)});
    view.view_mode = mode;
    view.zoom_mode = ZoomMode::Free;
    // Random free zooms from 0.3 to 6.3 and random page sizes vary the rounding being measured.
    view.zoom_factor = float(0.3 + unit(random) * 6);
    view.current_page = random() % 9;
    layout_view(view, vp);
    view.scroll_x = unit(random) * view.layout.content_width;
    view.scroll_y = unit(random) * view.layout.content_height;
    clamp_scroll(view, vp);

    const PointD pointer{unit(random) * vp.width, unit(random) * vp.height};
    const auto anchor = anchor_at(view, pointer.x, pointer.y);
    // Pointers over no page, or within 2% of a page edge, are skipped.
    if (!anchor || anchor->fx < 0.02 || anchor->fx > 0.98 || anchor->fy < 0.02 ||
        anchor->fy > 0.98)
      continue;
    const PointD client{origin.x + pointer.x, origin.y + pointer.y};
    // The page point under the pointer, in page coordinates, taken before the zoom.
    const auto on_page = point_in_page(view, anchor->page, origin, client);
    ASSERT_TRUE(on_page);

    zoom_step(view, vp, random() % 2 == 0, pointer);
    // A scroll pinned at either end cannot hold the point in place, so those rounds are not
    // counted.
    const bool clamped = view.scroll_x <= 0 || view.scroll_y <= 0 ||
                         view.scroll_x >= view.layout.content_width - vp.width ||
                         view.scroll_y >= max_scroll_y(view, vp);
    if (clamped) continue;
    const auto screen =
        page_rect_on_screen(view, anchor->page, origin, RectF{on_page->x, on_page->y, 0, 0});
    ASSERT_TRUE(screen);
    // Across the page the anchor keeps fractions of the width, and the mapping
    // scales by the width too: only the scroll's rounding remains. Down the page
    // the anchor keeps fractions of the rounded height while the mapping still
    // scales by the width, so each zoom's rounding of both sides adds up to half
    // a pixel, the more the taller the page is.
    const PageSize pt = view.page_sizes[anchor->page];
    EXPECT_NEAR(screen->x, client.x, 0.5 + 1e-9) << round;
    EXPECT_NEAR(screen->y, client.y, 0.5 + 1.1 * (pt.h / pt.w + 1)) << round;
    ++checked;
  }
  // At least 50 of the 600 rounds must survive the skips for the test to mean anything.
  EXPECT_GT(checked, 50);
}

TEST(SetZoomMode, ActualSizeKeepsTheCentreAndFitModesResetTheFactor) {
  const Viewport vp{1000, 800, 1.0};
  TabView view = document(20, ViewMode::Continuous, vp, ZoomMode::FitWidth);
  go_to_page(view, vp, 6, false);
  scroll_view(view, vp, 0, 300, false);
  // The page fraction at the pane's centre is read before and after actual size and compared in
  // pixels of the new page height, within one pixel.
  const auto before = anchor_at(view, vp.width / 2, vp.height / 2);
  set_zoom_mode(view, vp, ZoomChoice::ActualSize);
  EXPECT_EQ(view.zoom_mode, ZoomMode::Free);
  EXPECT_EQ(view.zoom, 1.0f);
  const auto after = anchor_at(view, vp.width / 2, vp.height / 2);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->page, before->page);
  EXPECT_NEAR(after->fy * view.layout.rects[after->page].h,
              before->fy * view.layout.rects[after->page].h, 1.0);

  // A leftover free factor is reset to 1 by a fit mode. Fit page in an 800-pixel pane is (800 -
  // 24) / (842 * 4 / 3) = 0.7371.
  view.zoom_factor = 3;
  set_zoom_mode(view, vp, ZoomChoice::FitPage);
  EXPECT_EQ(view.zoom_mode, ZoomMode::FitPage);
  EXPECT_EQ(view.zoom_factor, 1.0f);
  EXPECT_NEAR(view.zoom, (800 - 24) / (842 * 4.0 / 3), 1e-5);
}

TEST(Navigation, HomeShowsOneGapAboveTheFirstPageAndEndReachesTheBottom) {
  const Viewport vp{1000, 800, 1.25};
  TabView view = document(10, ViewMode::Continuous, vp, ZoomMode::FitWidth);
  go_to_page(view, vp, 9, false);
  // With flip on, a huge scroll from the last page still stops at the end of the range and keeps
  // page 9 current.
  scroll_view(view, vp, 0, 1e9, true);
  EXPECT_EQ(view.scroll_y, max_scroll_y(view, vp));
  EXPECT_EQ(view.current_page, 9u);

  // Going to page 0 scrolls to 0, because page 0's top is only the 15-pixel gap down.
  go_to_page(view, vp, 0, false);
  EXPECT_EQ(view.scroll_y, 0);
  EXPECT_EQ(view.layout.rects[0].y, 15) << "the gap above page 1 is 12 DIP";
  EXPECT_EQ(view.current_page, 0u);
}

TEST(ScrollByKey, SidewaysArrowsTurnPagesUnlessTheContentIsWider) {
  const Viewport vp{1000, 800, 1.0};
  // Right moves 60 px sideways only when the content is wider than the pane. Otherwise it turns
  // one page, or a whole row of two in two-page view. Single-page view turns pages even when
  // zoomed in three times.
  struct Case {
    const char* name;
    ViewMode mode;
    ZoomMode zoom_mode;
    float factor;
    bool scrolls_sideways;
  } cases[] = {
      {"fit width", ViewMode::Continuous, ZoomMode::FitWidth, 1, false},
      {"fit page, two pages", ViewMode::TwoPages, ZoomMode::FitPage, 1, false},
      {"zoomed in past the pane", ViewMode::Continuous, ZoomMode::Free, 3, true},
      {"single page zoomed in", ViewMode::SinglePage, ZoomMode::Free, 3, false},
  };
  for (const Case& c : cases) {
    TabView view = document(10, c.mode, vp, c.zoom_mode, c.factor);
    go_to_page(view, vp, 4, false);
    const uint32_t page = view.current_page;
    scroll_by_key(view, vp, ScrollKey::Right);
    if (c.scrolls_sideways) {
      EXPECT_EQ(view.scroll_x, 60) << c.name;
      EXPECT_EQ(view.current_page, page) << c.name;
      scroll_by_key(view, vp, ScrollKey::Left);
      EXPECT_EQ(view.scroll_x, 0) << c.name;
    } else {
      const uint32_t step = c.mode == ViewMode::TwoPages ? 2 : 1;
      EXPECT_EQ(view.current_page, page + step) << c.name;
      EXPECT_EQ(view.scroll_x, 0) << c.name;
      scroll_by_key(view, vp, ScrollKey::Left);
      EXPECT_EQ(view.current_page, page) << c.name;
    }
  }
}

TEST(ScrollByKey, EndShowsTheBottomOfTheLastPageOrItsTopInSinglePage) {
  const Viewport vp{1000, 800, 1.25};
  TabView continuous = document(10, ViewMode::Continuous, vp, ZoomMode::FitWidth);
  // In continuous view, End scrolls to the bottom of the range and makes the last page current.
  scroll_by_key(continuous, vp, ScrollKey::End);
  EXPECT_EQ(continuous.scroll_y, max_scroll_y(continuous, vp));
  EXPECT_EQ(continuous.current_page, 9u);

  TabView single = document(10, ViewMode::SinglePage, vp, ZoomMode::FitWidth);
  scroll_by_key(single, vp, ScrollKey::End);
  EXPECT_EQ(single.current_page, 9u);
  EXPECT_EQ(single.scroll_y, 0) << "the last page shows from its top";
  ASSERT_GT(max_scroll_y(single, vp), 0) << "the page is taller than the pane";

  scroll_by_key(continuous, vp, ScrollKey::Home);
  EXPECT_EQ(continuous.scroll_y, 0);
  EXPECT_EQ(continuous.current_page, 0u);
}

TEST(Navigation, GoToPageClampsItsRequest) {
  const Viewport vp{1000, 800, 1.0};
  TabView view = document(10, ViewMode::Continuous, vp, ZoomMode::FitWidth);
  go_to_page(view, vp, 5, false);
  // Requests below 0 or far past the end clamp to the first or last page; a request of 2^40 must
  // not wrap.
  go_to_page(view, vp, -3, false);
  EXPECT_EQ(view.current_page, 0u);
  go_to_page(view, vp, int64_t(1) << 40, false);
  EXPECT_EQ(view.current_page, 9u);

  // A view without pages stays at page 0 whatever is asked of it.
  TabView empty;
  go_to_page(empty, vp, 3, false);
  next_page(empty, vp);
  EXPECT_EQ(empty.current_page, 0u);
}

TEST(Navigation, AProbeLineInAGapSelectsThePageBelow) {
  const Viewport vp{1000, 900, 1.0};
  TabView view = document(5, ViewMode::Continuous, vp, ZoomMode::FitWidth);
  // Probe at 300 + scroll, six pixels into the 12-pixel gap above page 3.
  view.scroll_y = view.layout.rects[3].y - 6 - 300;
  clamp_scroll(view, vp);
  // The probe line is 300 px below the scroll top, a third of the 900-pixel pane.
  update_current_page(view, vp);
  EXPECT_EQ(view.current_page, 3u);
  view.scroll_y += 7;  // on page 3's first pixel row
  update_current_page(view, vp);
  EXPECT_EQ(view.current_page, 3u);
  view.scroll_y -= 20;  // on page 2's last pixel rows
  update_current_page(view, vp);
  EXPECT_EQ(view.current_page, 2u);
}

TEST(Navigation, SinglePageFlipsAtTheEdges) {
  const Viewport vp{1000, 800, 1.0};
  // At zoom 2 an A4 page is taller than the 800-pixel pane, so there is room to scroll within it.
  TabView view = document(3, ViewMode::SinglePage, vp, ZoomMode::Free, 2.0f);
  ASSERT_GT(view.layout.content_height, vp.height);

  scroll_view(view, vp, 0, 100, true);  // an ordinary scroll inside the page
  EXPECT_EQ(view.scroll_y, 100);
  EXPECT_EQ(view.current_page, 0u);

  scroll_view(view, vp, 0, 1e9, true);  // to the bottom edge...
  EXPECT_EQ(view.current_page, 0u);
  scroll_view(view, vp, 0, 100, true);  // ...and past it: the next page, at its top
  EXPECT_EQ(view.current_page, 1u);
  EXPECT_EQ(view.scroll_y, 0);
  EXPECT_EQ(view.layout.single_index, 1u);

  scroll_view(view, vp, 0, -100, true);  // past the top: the previous page, at its bottom
  EXPECT_EQ(view.current_page, 0u);
  EXPECT_EQ(view.scroll_y, max_scroll_y(view, vp));

  scroll_view(view, vp, 0, -1e9, false);  // without flip nothing turns
  scroll_view(view, vp, 0, -100, false);
  EXPECT_EQ(view.current_page, 0u);

  // With its last argument true, go_to_page shows the page from its bottom here.
  go_to_page(view, vp, 2, true);
  EXPECT_EQ(view.scroll_y, max_scroll_y(view, vp));
  scroll_view(view, vp, 0, 100, true);  // the last page has nothing after it
  EXPECT_EQ(view.current_page, 2u);
  EXPECT_EQ(view.scroll_y, max_scroll_y(view, vp));
}

// Stepping from the left page of a row by one page would stay in that row.
TEST(Navigation, TwoPagesNextAndPreviousStepByRows) {
  const Viewport vp{1000, 800, 1.0};
  // Nine pages make the rows (0,1) to (6,7) and a lone page 8. Each next step scrolls so that the
  // new row's top sits one 12-pixel gap below the pane's top.
  TabView view = document(9, ViewMode::TwoPages, vp, ZoomMode::FitWidth);
  for (uint32_t expected : {2u, 4u, 6u}) {
    next_page(view, vp);
    EXPECT_EQ(view.current_page, expected);
    EXPECT_EQ(view.scroll_y, view.layout.rects[expected].y - 12);
  }
  // Previous from the first row stays at page 0.
  for (uint32_t expected : {4u, 2u, 0u, 0u}) {
    previous_page(view, vp);
    EXPECT_EQ(view.current_page, expected);
  }
}

// Zoomed out, every page is on screen and the scroll cannot move; stepping must
// still reach the last page and come back.
TEST(Navigation, StepsReachEveryPageWhenTheDocumentFitsOnScreen) {
  const Viewport vp{1600, 1600, 1.0};
  for (ViewMode mode : {ViewMode::Continuous, ViewMode::TwoPages}) {
    // At zoom 0.1 all twelve A4 pages fit in 1600 px, so the scroll stays at 0 and only the
    // current page tells the steps apart.
    TabView view = document(12, mode, vp, ZoomMode::Free, 0.1f);
    ASSERT_LE(view.layout.content_height, vp.height);
    const int64_t step = mode == ViewMode::TwoPages ? 2 : 1;
    // The probe a third of the way down starts the current page mid-document.
    const int64_t start = view.current_page;
    ASSERT_GT(start, 0);
    for (int64_t expected = start - step; expected >= 0; expected -= step) {
      previous_page(view, vp);
      EXPECT_EQ(view.current_page, expected);
    }
    for (int64_t expected = step; expected < 12; expected += step) {
      next_page(view, vp);
      EXPECT_EQ(view.current_page, expected);
    }
  }
}

TEST(Navigation, ChangingTheArrangementKeepsTheCurrentPage) {
  const Viewport vp{1000, 800, 1.0};
  TabView view = document(20, ViewMode::Continuous, vp, ZoomMode::FitWidth);
  go_to_page(view, vp, 7, false);

  // Page 7 is the right page of the row (6, 7), so the row's left page becomes current and page 7
  // stays on screen.
  set_view_mode(view, vp, ViewMode::TwoPages);
  EXPECT_EQ(view.current_page, 6u) << "the row's left page";
  EXPECT_TRUE(visible_pages(view.layout, view.scroll_y, view.scroll_y + vp.height).contains(7));

  set_view_mode(view, vp, ViewMode::SinglePage);
  // Single-page view places page 6 and drops any sideways scroll.
  EXPECT_EQ(view.layout.single_index, 6u);
  EXPECT_EQ(view.scroll_x, 0);

  set_view_mode(view, vp, ViewMode::Continuous);
  EXPECT_EQ(view.current_page, 6u);
  // Back in continuous view, the scroll puts page 6 one gap below the pane's top.
  EXPECT_EQ(view.scroll_y, view.layout.rects[6].y - 12);
}

TEST(Navigation, ResizeKeepsThePageAtTheTopCentre) {
  Viewport vp{1000, 800, 1.0};
  TabView view = document(30, ViewMode::Continuous, vp, ZoomMode::FitWidth);
  go_to_page(view, vp, 12, false);
  scroll_view(view, vp, 0, 500, false);
  // The page fraction at the top centre is read before the pane is narrowed. After the relayout,
  // the same page must be at the top, at the same fraction down it to within one pixel row of its
  // new height.
  const auto before = anchor_at(view, vp.width / 2, 0);
  vp.width = 700;
  layout_view(view, vp);
  const auto after = anchor_at(view, vp.width / 2, 0);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->page, before->page);
  EXPECT_NEAR(after->fy, before->fy, 1.0 / view.layout.rects[12].h);
}

}  // namespace
}  // namespace brisvel
