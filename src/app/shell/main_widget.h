// The one custom-painted window. Its event overrides play the window procedure:
// each forwards to App.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

#include "app/shell/window_screen.h"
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

  // Dialogs answered from this list instead of being shown (the snapshot tool's
  // scripted runs); a dialog with no answer left calls `on_unanswered`.
  void script_answers(std::deque<std::string> answers,
                      std::function<void(const char*)> on_unanswered);

  // UiHost
  void invalidate() override;
  void set_title(const std::string& title) override;
  void start_toast_timer(int milliseconds) override;
  std::vector<std::filesystem::path> ask_open_files(const OpenDialogSetup& setup) override;
  std::optional<std::filesystem::path> ask_output_path(const OutputDialogSetup& setup) override;
  std::optional<PrintAnswer> ask_print(const PrintDialogSetup& setup) override;
  bool ask_yes_no(const std::string& text) override;
  void show_information(const std::string& caption, const std::string& text) override;
  std::optional<CommandId> show_menu(const MenuModel& menu, double x, double y) override;
  void set_text_input(bool enabled) override;
  std::optional<Rgb> ask_colour(Rgb initial) override;
  std::u16string clipboard_text() override;
  void set_clipboard_text(const std::string& utf8) override;
  void bring_to_front() override;
  void set_full_screen(bool on) override;
  const WindowScreen& screen_state() const { return screen_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  App* app_ = nullptr;
  QTimer toast_timer_;
  std::function<void()> on_close_;
  bool closed_ = false;
  bool screen_watched_ = false;
  WindowScreen screen_;
  QMetaObject::Connection screen_dpi_watch_;
  std::optional<std::deque<std::string>> answers_;
  std::function<void(const char*)> on_unanswered_;
  // The next scripted answer for `what` (a dialog, a question, a menu).
  std::optional<std::string> scripted_answer(const char* what);
};

}  // namespace brisvel
