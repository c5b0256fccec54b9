/*
 * Runs the Qt side of start-up and exit. It fixes the UI language and installs Qt's translations,
 * registers the desktop entry after a delay, places the window from stored geometry or a default,
 * and opens command-line files or the last session. It also wires the update feature to the
 * window's thread, serves hand-overs from a second start, and saves session and placement at the
 * end. All are free functions except LateRegistration, whose timer and destructor share one done_
 * flag so registration runs once.
 */
#include "app/shell/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <ctime>

#include "app/app.h"
#include "app/shell/desktop.h"
#include "app/shell/main_widget.h"
#include "app/features/update/update_feature.h"
#include "i18n/language.h"
#include "platform/desktop_entry.h"
#include "platform/hand_over_frame.h"
#include "platform/hand_over_server.h"
#include "platform/instance_lock.h"
#include "platform/session_restore.h"
#include "platform/settings_store.h"

namespace brisvel {

std::unique_ptr<QTranslator> choose_language(const SettingsStore& settings) {
  std::vector<std::string> system;
  // The system's UI languages go in Qt's order, with the setting when present, to
  // choose_ui_language.
  for (const QString& name : QLocale::system().uiLanguages()) system.push_back(name.toStdString());
  const auto setting = settings.read_text(setting::kLanguage);
  const UiLanguage language =
      choose_ui_language(setting ? std::optional<std::string_view>(*setting) : std::nullopt, system);
  set_ui_language(language);
  auto translator = load_qt_translations(language);
  if (translator) QCoreApplication::installTranslator(translator.get());
  // Returned so the caller keeps it: Qt does not own an installed translator, and destroying it
  // uninstalls it.
  return translator;
}

LateRegistration::LateRegistration(std::chrono::milliseconds delay) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { run(); });
  timer_.start(delay);
}

// If the program ends before the timer fires, registration still happens here; after a fired
// timer, done_ makes this a no-op.
LateRegistration::~LateRegistration() { run(); }

void LateRegistration::run() {
  if (done_) return;
  done_ = true;
  timer_.stop();
  register_file_association();
}

bool apply_placement(MainWidget& window, const SettingsStore& settings) {
  if (auto bytes = settings.read_bytes(setting::kPlacement)) {
    const QByteArray geometry(reinterpret_cast<const char*>(bytes->data()),
                              static_cast<qsizetype>(bytes->size()));
    // Stored bytes that fail to restore fall through to the default size; on success the restored
    // state says whether to maximise.
    if (window.restoreGeometry(geometry)) return window.isMaximized();
  }
  // With no primary screen the window keeps its own size and position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // E.g. an available area of 1920x1040 gives a 1440x884 window, moved so its centre meets the
    // area's centre.
    const QSize size(int(area.width() * 0.75), int(area.height() * 0.85));
    window.resize(size);
    window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
  return false;
}

void open_initial_documents(App& app, const std::vector<std::string>& files,
                            const SettingsStore& settings) {
  // Files given at start replace session restore entirely.
  if (!files.empty()) {
    for (const auto& file : files) app.open_file(file);
    return;
  }
  const auto entries = read_file_list(settings, setting::kSession);
  // A missing active index counts as 0, and document_available is the test the plan gets for each
  // entry.
  const auto plan = plan_session_restore(entries, settings.read_u32(setting::kSessionActive).value_or(0),
                                         document_available);
  for (const auto& entry : plan.open) app.open_file(entry.path, entry.page);
  if (!plan.activate) return;
  // Each tab whose path matches is activated in turn, ending with the last match.
  for (size_t i = 0; i < app.tabs().size(); ++i)
    if (app.tabs()[i]->path == *plan.activate) app.activate_tab(i);
}

void start_updates(App& app, MainWidget& window, std::function<void()> quit) {
  UpdateFeature* updates = app.feature<UpdateFeature>();
  // Without the update feature, nothing is hooked and no check starts.
  if (!updates) return;
  // Workers wake the window; their results are taken on its thread.
  updates->set_window_hooks(
      [&window, updates] {
        QMetaObject::invokeMethod(&window, [updates] { updates->deliver(); },
                                  Qt::QueuedConnection);
      },
      std::move(quit));
  updates->remove_old_installers();
  updates->start_daily_check(std::time(nullptr));
}

std::unique_ptr<HandOverServer> listen_for_hand_over(App& app, MainWidget& window,
                                                     const std::string& folder) {
  auto server = std::make_unique<HandOverServer>(
      [&app, &window](uint32_t code, std::optional<std::string> path) {
        // Only the open-path code with a path opens a file. Any hand-over, whatever its code,
        // unminimises and raises the window, and the handler returns true.
        if (code == kOpenPathCode && path) app.files_handed_over({*path});
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        // Best effort: the window manager may only mark the window as wanting attention.
        window.activateWindow();
        return true;
      });
  // A failed listen yields null, so the program runs without a hand-over server.
  if (!server->listen(folder + "/" + std::string(kSocketName))) return nullptr;
  return server;
}

void save_state(App& app, MainWidget& window, SettingsStore& settings) {
  app.save_session();
  // Leaving from full screen, the window is remembered as it was before it.
  const QByteArray geometry =
      window.screen_state().entered() ? window.screen_state().geometry() : window.saveGeometry();
  // The geometry's bytes are copied into a Bytes value for the settings store.
  settings.write_bytes(setting::kPlacement,
                       Bytes(reinterpret_cast<const uint8_t*>(geometry.constData()),
                             reinterpret_cast<const uint8_t*>(geometry.constData()) + geometry.size()));
}

}  // namespace brisvel
