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
