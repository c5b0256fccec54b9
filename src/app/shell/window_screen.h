// Taking the window to full screen and back. On X11 showFullScreen() asks the
// window manager through _NET_WM_STATE_FULLSCREEN; coming back, a maximised
// window must be maximised again with showMaximized(), since restoring the
// geometry alone does not bring that state back.
#pragma once

#include <QByteArray>

class QWidget;

namespace brisvel {

class WindowScreen {
 public:
  // Remembers the window as it is, then covers its screen. Nothing while
  // already full screen, so the remembered state stays the one to go back to.
  void enter(QWidget& window);
  // Gives the window back as it was remembered; nothing when nothing was.
  void leave(QWidget& window);
  bool entered() const { return entered_; }
  // The window's geometry from before full screen: what is saved at exit.
  const QByteArray& geometry() const { return geometry_; }

 private:
  bool entered_ = false;
  bool was_maximised_ = false;
  QByteArray geometry_;
};

}  // namespace brisvel
