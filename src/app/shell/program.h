// The running program: the window, the engine thread and App, created and torn
// down in the one order that is safe (the engine posts to the window, so it is
// joined before the window goes).
#pragma once

#include <memory>

#include "app/app.h"
#include "app/shell/main_widget.h"
#include "engine/queue.h"

namespace brisvel {

class SettingsStore;
class ThemeFollower;

class Program {
 public:
  explicit Program(SettingsStore& settings);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  MainWidget& window() { return window_; }
  App& app() { return *app_; }
  // Stops the engine and waits for its thread; safe to call more than once.
  void stop_engine();

 private:
  MainWidget window_;
  std::shared_ptr<EngineQueue> queue_ = std::make_shared<EngineQueue>();
  std::shared_ptr<EventChannel> events_ = std::make_shared<EventChannel>();
  std::unique_ptr<App> app_;
  // Keeps App's palette with the desktop's light or dark choice.
  std::unique_ptr<ThemeFollower> theme_;
  bool engine_stopped_ = false;
};

}  // namespace brisvel
