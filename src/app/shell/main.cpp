// Start-up in the designed order. Deciding whether this process becomes the
// program at all (options, the single-instance lock, the hand-over) happens
// before QApplication exists, so it works without a display.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTranslator>
#include <chrono>
#include <filesystem>

#include "app/shell/program.h"
#include "app/shell/startup.h"
#include "platform/command_line.h"
#include "platform/desktop_entry.h"
#include "platform/hand_over.h"
#include "platform/hand_over_server.h"
#include "platform/ini_settings_store.h"
#include "platform/instance_lock.h"

using namespace brisvel;

namespace {

int g_signal_pipe[2] = {-1, -1};

constexpr std::chrono::milliseconds kRegisterDelay{2000};

void on_terminate_signal(int) {
  const char byte = 1;
  [[maybe_unused]] auto ignored = ::write(g_signal_pipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::error_code cwd_error;
  const auto cwd = std::filesystem::current_path(cwd_error);
  CommandLine command = parse_command_line(args, cwd_error ? "/" : cwd.string());

  if (command.unregister) {
    unregister_file_association();
    return 0;
  }

  // Held for the life of the process; the kernel frees it if we die.
  std::optional<InstanceLock> lock;
  const auto folder = instance_folder();
  if (!command.new_window && folder) {
    lock.emplace(InstanceLock::acquire(*folder));
    if (lock->state() == InstanceLock::State::HeldElsewhere) {
      const HandOverOutcome outcome = hand_over_to_instance(command.files, *folder);
      if (outcome.handed_over) return 0;
      // The files the running instance took are open there already.
      command.files.erase(command.files.begin(),
                          command.files.begin() + static_cast<std::ptrdiff_t>(outcome.accepted));
    }
  }

  QApplication qt(argc, argv);
  IniSettingsStore settings;
  auto translator = choose_language(settings);

  Program program(settings);
  MainWidget& window = program.window();
  App& app = program.app();
  // The engine thread is up: it opens the files while the window is made,
  // shown and painted for the first time.
  open_initial_documents(app, command.files, settings);
  const bool maximised = apply_placement(window, settings);

  bool saved = false;
  auto save_once = [&] {
    if (saved) return;
    saved = true;
    save_state(app, window, settings);
  };
  // A session end or a polite kill saves like closing the window, then quits.
  // Armed before anything outside can see this instance (the hand-over socket).
  if (::pipe2(g_signal_pipe, O_CLOEXEC) == 0) {
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, &qt);
    QObject::connect(notifier, &QSocketNotifier::activated, [&] {
      char byte;
      [[maybe_unused]] auto ignored = ::read(g_signal_pipe[0], &byte, 1);
      save_once();
      program.stop_engine();
      QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = on_terminate_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
  }
  std::unique_ptr<HandOverServer> server;
  if (lock && lock->state() == InstanceLock::State::Acquired && folder)
    server = listen_for_hand_over(app, window, *folder);

  window.set_on_close([&] {
    save_once();
    program.stop_engine();
    QCoreApplication::exit(0);
  });

  QObject::connect(&qt, &QGuiApplication::commitDataRequest,
                   [&](QSessionManager&) { save_state(app, window, settings); });

  if (maximised)
    window.showMaximized();
  else
    window.show();
  window.update_client_size();

  LateRegistration registration(kRegisterDelay);
  // The installer replaces the program's files: the window goes as on closing,
  // without the unsaved-changes question, which the update asked already.
  start_updates(app, window, [&] {
    save_once();
    program.stop_engine();
    QCoreApplication::exit(0);
  });
  const int code = qt.exec();
  save_once();
  program.stop_engine();
  return code;
}
