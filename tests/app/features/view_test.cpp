// Moving around with the pointer: dragging a scroll thumb, dragging a page,
// Ctrl+wheel zoom.
#include <gtest/gtest.h>

#include "app/app.h"
#include "fake_host.h"

namespace brisvel {
namespace {

struct ViewFixture : ::testing::Test, testing::AppHarness {
  ViewFixture() { app.set_client(1000, 800, 1); }
  void open_long() {
    app.open_file("/d/long.pdf");
    deliver(DocumentOpened{std::vector<PageSize>(50, PageSize{600, 800}), 1, 0xFFFFFFFF, false});
    pushed();
  }
};

TEST_F(ViewFixture, DraggingTheThumbScrollsAndCtrlWheelZoomsAboutThePointer) {
  open_long();
  const Pane pane = app.panes().front();
  const TabView& view = app.tabs()[0]->view;
  // Press on the vertical bar's track near the bottom: the thumb follows the pointer.
  const double bar_x = pane.rect.right() - 6;
  app.pointer_pressed(bar_x, pane.rect.y + 10);
  EXPECT_EQ(view.scroll_y, 0);
  app.pointer_moved(bar_x, pane.rect.bottom() - 5);
  const double near_end = view.layout.content_height - pane.rect.h;
  EXPECT_GT(view.scroll_y, near_end * 0.9);
  app.pointer_released(bar_x, pane.rect.bottom() - 5);
  app.pointer_moved(bar_x, pane.rect.y + 10, /*left_button_held=*/false);
  EXPECT_GT(view.scroll_y, near_end * 0.9);  // released: moving no longer scrolls

  const float before = view.zoom;
  app.wheel_zoom(60, 500, 400);  // half a notch: nothing yet
  EXPECT_EQ(view.zoom, before);
  app.wheel_zoom(60, 500, 400);
  EXPECT_GT(view.zoom, before);
}

// Shift turns the wheel sideways, Ctrl zooms only with Alt up, and over the
// chrome (or anywhere outside a pane) the wheel moves the active tab.
TEST_F(ViewFixture, TheWheelScrollsSidewaysWithShiftZoomsWithCtrlAloneAndWorksOverTheChrome) {
  open_long();
  app.set_zoom_factor(3);
  const TabView& view = app.tabs()[0]->view;
  const Pane pane = app.panes().front();
  const double mid_x = pane.rect.x + pane.rect.w / 2, mid_y = pane.rect.y + pane.rect.h / 2;
  ASSERT_GT(view.layout.content_width, pane.rect.w);
  const double x0 = view.scroll_x, y0 = view.scroll_y;
  const float zoom = view.zoom;

  app.wheel(0, -120, mid_x, mid_y, WheelModifiers{.shift = true});
  EXPECT_NEAR(view.scroll_x, x0 + 96, 0.5);
  EXPECT_EQ(view.scroll_y, y0);

  app.wheel(0, -240, mid_x, mid_y, WheelModifiers{.ctrl = true, .alt = true});
  EXPECT_EQ(view.zoom, zoom);
  EXPECT_NEAR(view.scroll_y, y0 + 192, 0.5);

  ASSERT_GT(pane.rect.y, 10);
  app.wheel(0, -120, mid_x, 5);  // over the tab strip
  EXPECT_NEAR(view.scroll_y, y0 + 288, 0.5);

  app.wheel(0, 120, mid_x, 5, WheelModifiers{.ctrl = true});
  EXPECT_GT(view.zoom, zoom);
}

// A page follows the pointer; a drag is no click, so no note is asked for. A
// drag that ends where it began is one.
TEST_F(ViewFixture, DraggingAPagePansItAndOnlyAClickReadsANote) {
  open_long();
  const TabView& view = app.tabs()[0]->view;
  const PointD from = on_page(300, 400);
  drag({from, PointD{from.x, from.y - 60}, PointD{from.x, from.y - 150}});
  EXPECT_NEAR(view.scroll_y, 150, 0.5);
  EXPECT_EQ(view.current_page, 0u);
  EXPECT_TRUE(requests_of<QueryAnnotationNote>().empty());

  drag({from, PointD{from.x, from.y - 40}, from});
  EXPECT_NEAR(view.scroll_y, 150, 0.5);
  EXPECT_EQ(requests_of<QueryAnnotationNote>().size(), 1u);
}

}  // namespace
}  // namespace brisvel
