// Full screen and back on a real widget. Offscreen there is no window manager
// to obey, so these check the states Qt records, not what a screen would show.
#include <gtest/gtest.h>

#include <QWidget>

#include "app/shell/window_screen.h"

namespace brisvel {
namespace {

TEST(WindowScreen, ANormalWindowComesBackAtItsGeometry) {
  QWidget window;
  window.setGeometry(120, 90, 640, 480);
  window.show();
  const QRect before = window.geometry();
  WindowScreen screen;
  screen.enter(window);
  EXPECT_TRUE(window.isFullScreen());
  screen.enter(window);  // a second entry must not remember the full-screen state
  screen.leave(window);
  EXPECT_FALSE(window.isFullScreen());
  EXPECT_FALSE(window.isMaximized());
  EXPECT_EQ(window.geometry().size(), before.size());
  screen.leave(window);
  EXPECT_FALSE(window.isFullScreen());
}

TEST(WindowScreen, AMaximisedWindowIsMaximisedAgain) {
  QWidget window;
  window.showMaximized();
  WindowScreen screen;
  screen.enter(window);
  EXPECT_TRUE(window.isFullScreen());
  screen.leave(window);
  EXPECT_TRUE(window.isMaximized());
  EXPECT_FALSE(window.isFullScreen());
}

}  // namespace
}  // namespace brisvel
