/*
 * Turns Qt's events into calls on App, and App's UiHost requests into Qt calls. Every position is
 * multiplied by the device pixel ratio before it reaches App, so App sees device pixels only, and
 * painting scales back the other way. Until attach supplies an App, the handlers do little more
 * than accept their events. The engine thread wakes the window by posting a custom event, and
 * event() turns that into a drain of App's engine events on the GUI thread.
 */
#include "app/shell/main_widget.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "app/app.h"
#include "app/paint.h"
#include "gfx/qpainter_canvas.h"

namespace brisvel {

// The build fails if the header's number drifts away from User + 1, the value both the post and
// the check in event() rely on.
static_assert(kEngineEventType == QEvent::User + 1);

MainWidget::MainWidget() {
  // Both attributes tell Qt that paintEvent covers the whole widget, so Qt does not clear the
  // background before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAcceptDrops(true);
  // Motion with no button held still reaches mouseMoveEvent, which is where the cursor shape is
  // set.
  setMouseTracking(true);
  setWindowTitle("brisvel");
  resize(1200, 900);
  toast_timer_.setSingleShot(true);
  // Single-shot: each start_toast_timer restarts the countdown, so only the last start expires the
  // toast.
  connect(&toast_timer_, &QTimer::timeout, this, [this] {
    if (app_) app_->expire_toast();
  });
}

MainWidget::~MainWidget() = default;

void MainWidget::post_engine_wake() {
  // postEvent may be called from another thread. Qt takes ownership of the event and delivers it
  // on this widget's thread.
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kEngineEventType)));
}

double MainWidget::ui_scale() const {
  const QScreen* s = screen();
  const double logical_dpi = s ? s->logicalDotsPerInch() : 96.0;
  // For example, a ratio of 2 at 120 logical dpi gives 2 × 120 / 96 = 2.5. With no screen, 96 dpi
  // is assumed, so the scale equals the ratio.
  return devicePixelRatioF() * logical_dpi / 96.0;
}

void MainWidget::invalidate() { update(); }

void MainWidget::set_title(const std::string& title) {
  setWindowTitle(QString::fromStdString(title));
}

void MainWidget::start_toast_timer(int milliseconds) { toast_timer_.start(milliseconds); }

bool MainWidget::event(QEvent* event) {
  if (event->type() == QEvent::Type(kEngineEventType)) {
    // The wake event is reported as handled even before attach, so it never reaches QWidget.
    if (app_) app_->drain_engine_events();
    return true;
  }
  return QWidget::event(event);
}

void MainWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Painters work in device pixels; this is the one place logical becomes device.
  const double dpr = devicePixelRatioF();
  // After scaling by 1/dpr, one painter unit is one device pixel, which matches the frame size
  // passed to paint_frame.
  painter.scale(1.0 / dpr, 1.0 / dpr);
  QPainterCanvas canvas(painter, ui_scale());
  if (app_) {
    // A 600×400 widget at ratio 1.5 paints a 900×600 frame. Rounding keeps the size whole for
    // fractional ratios.
    const double w = std::round(width() * dpr), h = std::round(height() * dpr);
    paint_frame(*app_, canvas, FrameSize{w, h, ui_scale()});
  }
}

void MainWidget::update_client_size() {
  if (!app_) return;
  const double dpr = devicePixelRatioF();
  app_->set_client(std::round(width() * dpr), std::round(height() * dpr), ui_scale());
}

void MainWidget::resizeEvent(QResizeEvent*) { update_client_size(); }

void MainWidget::showEvent(QShowEvent*) {
  // The set-up runs once. windowHandle can still be null before the native window exists, and in
  // that case a later show tries again.
  if (screen_watched_ || !windowHandle()) return;
  screen_watched_ = true;
  // Moving to a screen of another scale, or its scale changing, relays out everything.
  auto watch_screen = [this](QScreen* screen) {
    // The watch on the previous screen is dropped before the new one is connected, so only the
    // current screen's dpi changes trigger a relayout.
    disconnect(screen_dpi_watch_);
    if (!screen) return;
    screen_dpi_watch_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] {
      update_client_size();
      update();
    });
  };
  watch_screen(windowHandle()->screen());
  connect(windowHandle(), &QWindow::screenChanged, this, [this, watch_screen](QScreen* screen) {
    watch_screen(screen);
    update_client_size();
    update();
  });
}

void MainWidget::wheelEvent(QWheelEvent* event) {
  if (app_) {
    const double dpr = devicePixelRatioF();
    const double x = event->position().x() * dpr, y = event->position().y() * dpr;
    const Qt::KeyboardModifiers held = event->modifiers();
    // The angle deltas pass through unscaled; only the position is converted to device pixels.
    app_->wheel(event->angleDelta().x(), event->angleDelta().y(), x, y,
                WheelModifiers{held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
                               held.testFlag(Qt::ShiftModifier)});
  }
  event->accept();
}

void MainWidget::keyPressEvent(QKeyEvent* event) {
  // Without an App, keys fall back to QWidget's own handling.
  if (!app_) return QWidget::keyPressEvent(event);
  KeyInput input;
  input.key = event->key();
  input.modifiers = static_cast<uint32_t>(event->modifiers().toInt());
  input.keypad = event->modifiers().testFlag(Qt::KeypadModifier);
  input.scan_code = event->nativeScanCode();
  input.text = event->text().toStdU16String();
  app_->key_pressed(input);
  event->accept();
}

void MainWidget::inputMethodEvent(QInputMethodEvent* event) {
  if (!app_) return event->accept();
  if (!event->commitString().isEmpty()) app_->text_typed(event->commitString().toStdU16String());
  // The composition is drawn by whoever takes the text (a live edit, a form
  // field); each event carries the whole of it, and an empty one ends it.
  int cursor = static_cast<int>(event->preeditString().size());
  // The cursor defaults to the end of the preedit. A Cursor attribute overrides it, and the last
  // one found wins.
  for (const QInputMethodEvent::Attribute& attribute : event->attributes())
    if (attribute.type == QInputMethodEvent::Cursor) cursor = attribute.start;
  app_->composition_changed(event->preeditString().toStdU16String(), cursor);
  event->accept();
}

QVariant MainWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Qt asks this to decide whether to send input-method events. The answer follows the attribute
  // that set_text_input toggles.
  if (query == Qt::ImEnabled) return testAttribute(Qt::WA_InputMethodEnabled);
  return QWidget::inputMethodQuery(query);
}

bool MainWidget::focusNextPrevChild(bool) {
  // Tab is a key for App (tabs, form fields), not a focus move.
  return false;
}

void MainWidget::mouseReleaseEvent(QMouseEvent* event) {
  const double dpr = devicePixelRatioF();
  const double x = event->position().x() * dpr, y = event->position().y() * dpr;
  // A menu runs its own event loop: opened from a queued call, it never runs
  // inside this handler, and App finds its state by ids when it returns.
  if (app_ && event->button() == Qt::RightButton)
    QTimer::singleShot(0, this, [this, x, y] {
      if (app_) app_->context_menu(x, y);
    });
  if (app_ && event->button() == Qt::LeftButton) app_->pointer_released(x, y);
  event->accept();
}

void MainWidget::mousePressEvent(QMouseEvent* event) {
  const double dpr = devicePixelRatioF();
  if (app_ && event->button() == Qt::LeftButton)
    app_->pointer_pressed(event->position().x() * dpr, event->position().y() * dpr);
  event->accept();
}

void MainWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  const double dpr = devicePixelRatioF();
  if (app_ && event->button() == Qt::LeftButton)
    app_->pointer_double_clicked(event->position().x() * dpr, event->position().y() * dpr);
  event->accept();
}

void MainWidget::mouseMoveEvent(QMouseEvent* event) {
  const double dpr = devicePixelRatioF();
  if (app_) {
    const double x = event->position().x() * dpr, y = event->position().y() * dpr;
    app_->pointer_moved(x, y, event->buttons().testFlag(Qt::LeftButton));
    // Only the three shapes App names are mapped. The cursor set here stays until the next move
    // changes it.
    switch (app_->cursor_at(x, y)) {
      case Cursor::Arrow: setCursor(Qt::ArrowCursor); break;
      case Cursor::Cross: setCursor(Qt::CrossCursor); break;
      case Cursor::IBeam: setCursor(Qt::IBeamCursor); break;
    }
  }
  event->accept();
}

void MainWidget::focusOutEvent(QFocusEvent*) {
  // There is no capture-lost message: losing focus ends a gesture unsent.
  if (app_) app_->pointer_cancelled();
}

void MainWidget::leaveEvent(QEvent*) {
  if (app_) app_->pointer_left();
}

void MainWidget::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  // The drag is refused unless every URL is a local file; a single remote one refuses the whole
  // drag.
  if (!data->hasUrls()) return;
  for (const QUrl& url : data->urls())
    if (!url.isLocalFile()) return;
  event->acceptProposedAction();
}

void MainWidget::dropEvent(QDropEvent* event) {
  if (!app_) return;
  std::vector<std::filesystem::path> paths;
  for (const QUrl& url : event->mimeData()->urls())
    paths.emplace_back(QFile::encodeName(url.toLocalFile()).toStdString());
  event->acceptProposedAction();
  app_->files_dropped(paths);
}

void MainWidget::closeEvent(QCloseEvent* event) {
  // App can veto only the first close. Once closed_ is set, any later close event is accepted
  // without asking, and on_close_ runs at most once.
  if (!closed_ && app_ && !app_->may_close_window()) {
    event->ignore();
    return;
  }
  if (!closed_) {
    closed_ = true;
    if (on_close_) on_close_();
  }
  event->accept();
}

}  // namespace brisvel
