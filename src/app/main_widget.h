// The one custom-painted window. Its event overrides play the window procedure:
// each forwards to App.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/ui_host.h"

namespace brisvel {

class App;

// Posted by the engine thread after each event it puts on the channel.
inline constexpr int kEngineEventType = 1001;  // QEvent::User + 1

class MainWidget final : public QWidget, public UiHost {
 public:
  MainWidget();
  ~MainWidget() override;

  void attach(App* app) { app_ = app; }
  // Runs once when the window closes: saving and the engine's shutdown, while
  // the widget still exists (the engine posts to it).
  void set_on_close(std::function<void()> on_close) { on_close_ = std::move(on_close); }
  // Thread-safe: may be called from the engine thread.
  void post_engine_wake();
  // The ui scale: device pixels per DIP.
  double ui_scale() const;
  // Tells App the client size in device pixels.
  void update_client_size();

  // UiHost
  void invalidate() override;
  void set_title(const std::string& title) override;
  void start_toast_timer(int milliseconds) override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  App* app_ = nullptr;
  QTimer toast_timer_;
  std::function<void()> on_close_;
  bool closed_ = false;
  bool screen_watched_ = false;
  QMetaObject::Connection screen_dpi_watch_;
};

}  // namespace brisvel
