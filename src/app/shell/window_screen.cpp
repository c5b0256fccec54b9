/*
 * Remembers a window's maximised state and geometry on entering full screen and gives back one or
 * the other on leaving; entered_ makes repeated calls either way no-ops.
 */
#include "app/shell/window_screen.h"

#include <QWidget>

namespace brisvel {

void WindowScreen::enter(QWidget& window) {
  if (entered_) return;
  entered_ = true;
  was_maximised_ = window.isMaximized();
  geometry_ = window.saveGeometry();
  window.showFullScreen();
}

void WindowScreen::leave(QWidget& window) {
  if (!entered_) return;
  entered_ = false;
  if (was_maximised_) {
    window.showMaximized();
  } else {
    window.showNormal();
    window.restoreGeometry(geometry_);
  }
}

}  // namespace brisvel
