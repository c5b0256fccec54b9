/*
 * Checks the mapping between a pane's client coordinates and page points, in both directions. The
 * fixture lays out four A4 pages in a 1000 by 800 viewport, goes to page 2 and scrolls 250 pixels
 * down. client_at then builds the screen point of any page pixel from the pane origin, the page's
 * laid-out rectangle and the scroll, so each test can compare the mapping with that sum.
 */
#include <gtest/gtest.h>

#include "view/navigation.h"
#include "view/page_mapping.h"
#include "view/view_layout.h"

namespace brisvel {
namespace {

class PageMapping : public testing::Test {
 protected:
  void SetUp() override {
    view.page_sizes.assign(4, PageSize{595, 842});
    layout_view(view, vp);
    go_to_page(view, vp, 2, false);
    scroll_view(view, vp, 0, 250, false);
  }
  // Where page pixel (px, py) of `page` is on the screen.
  PointD client_at(uint32_t page, double px, double py) const {
    const PageRect& r = view.layout.rects[page];
    return {origin.x + r.x - view.scroll_x + px, origin.y + r.y - view.scroll_y + py};
  }

  const Viewport vp{1000, 800, 1.0};
  // The pane's offset on the screen; every mapping call gets the same origin, so a mapping that
  // ignored it would miss by 188 and 74 pixels.
  const PointD origin{188, 74};
  TabView view;
};

// 976 px for 595 pt: the width's scale serves the height too, although the
// rounded height (1381 px for 842 pt) alone would give a slightly different one.
TEST_F(PageMapping, OneScaleFromTheWidthServesBothAxes) {
  const double k = 976.0 / 595;
  const auto p = point_in_page(view, 2, origin, client_at(2, 100, 500));
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 100 / k, 1e-3);
  EXPECT_NEAR(p->y, 500 / k, 1e-3);
  // 500 / (976/595) is about 304.82 points, against about 304.85 from the height's own ratio. A
  // per-axis scale would therefore miss by about 0.035.
  EXPECT_GT(std::abs(p->y - 500 / (1381.0 / 842)), 0.02);
}

TEST_F(PageMapping, PointsOffThePageAreClampedToIt) {
  EXPECT_EQ(point_in_page(view, 2, origin, client_at(2, -40, -3)), (PointF{0, 0}));
  EXPECT_EQ(point_in_page(view, 2, origin, client_at(2, 5000, 9000)), (PointF{595, 842}));
}

TEST_F(PageMapping, RectanglesMapBackToWhereThePointsCameFrom) {
  const auto p = point_in_page(view, 2, origin, client_at(2, 321, 654));
  ASSERT_TRUE(p);
  const auto r = page_rect_on_screen(view, 2, origin, RectF{p->x, p->y, 10, 20});
  ASSERT_TRUE(r);
  const PointD expected = client_at(2, 321, 654);
  EXPECT_NEAR(r->x, expected.x, 1e-3);
  EXPECT_NEAR(r->y, expected.y, 1e-3);
  EXPECT_NEAR(r->w, 10 * 976.0 / 595, 1e-4);
  EXPECT_NEAR(r->h, 20 * 976.0 / 595, 1e-4);
}

TEST_F(PageMapping, PagesNotLaidOutHaveNoMapping) {
  // Only pages 0 to 3 exist, so page 4 has no rectangle to map into.
  EXPECT_FALSE(point_in_page(view, 4, origin, {0, 0}));
  // In single-page mode only the current page is laid out, so its neighbour has no mapping in
  // either direction.
  set_view_mode(view, vp, ViewMode::SinglePage);
  EXPECT_TRUE(point_in_page(view, view.current_page, origin, {300, 300}));
  EXPECT_FALSE(point_in_page(view, view.current_page + 1, origin, {300, 300}));
  EXPECT_FALSE(page_rect_on_screen(view, view.current_page + 1, origin, RectF{0, 0, 1, 1}));
}

}  // namespace
}  // namespace brisvel
