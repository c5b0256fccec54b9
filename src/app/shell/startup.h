// The pieces of start-up that need Qt: language, theme, placement, the
// hand-over server, restoring the session, and saving at the end.
#pragma once

#include <QByteArray>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_list.h"

class QTranslator;

namespace brisvel {

class App;
class MainWidget;
class SettingsStore;
class HandOverServer;

// Fixes the UI language from the "Language" setting or the system's, and
// installs Qt's own translations for it. Must run before the engine starts.
std::unique_ptr<QTranslator> choose_language(const SettingsStore& settings);

// Writes the desktop entry once, in the UI language then in force: after
// `delay`, or when it is destroyed if the program ends sooner. Writing it may
// start the desktop's database tool, which waits until the first page has
// had its time.
class LateRegistration {
 public:
  explicit LateRegistration(std::chrono::milliseconds delay);
  ~LateRegistration();
  LateRegistration(const LateRegistration&) = delete;
  LateRegistration& operator=(const LateRegistration&) = delete;

 private:
  void run();
  QTimer timer_;
  bool done_ = false;
};

// Restores the stored geometry, or 75 % x 85 % of the primary screen, centred.
// Returns whether the window should be shown maximised.
bool apply_placement(MainWidget& window, const SettingsStore& settings);

// Opens the files given, or the last session when there are none.
void open_initial_documents(App& app, const std::vector<std::string>& files,
                            const SettingsStore& settings);

// The update feature's window hooks, then the daily check when it is due.
// `quit` ends the program as closing the window does, without its question.
void start_updates(App& app, MainWidget& window, std::function<void()> quit);

// Listens for files handed over by a second start.
std::unique_ptr<HandOverServer> listen_for_hand_over(App& app, MainWidget& window,
                                                     const std::string& folder);

// Session, recent list and placement; what closing and a session end both save.
void save_state(App& app, MainWidget& window, SettingsStore& settings);

}  // namespace brisvel
