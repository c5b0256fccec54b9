// Keeping the program up to date: the daily silent check at start-up, the
// "Check for updates" command, the question, the verified download and the
// start of the installer. The work itself (platform/update_flow) runs on one
// worker thread per task; results come back through hand-over slots and the
// window's wake, and every step the user sees happens here on the UI thread.
//
// At most one check and one download run at a time; a manual check asked for
// while a silent one runs makes that one manual, so its answer is shown; one
// question is open at a time.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/feature.h"
#include "app/features/update/update_slots.h"
#include "platform/update_flow.h"

namespace brisvel {

class FeatureRoutes;
class SettingsStore;

class UpdateFeature final : public Feature {
 public:
  // What the window supplies. The defaults talk to the publisher through curl.
  struct Setup {
    UpdateEndpoint endpoint;
    UpdateDownload download;
    UpdateFetch fetch;
    // Called on a worker thread after it left something: the UI calls deliver() soon.
    std::function<void()> wake;
    // Starts the verified installer; the system's text when it cannot.
    std::function<std::optional<std::string>(const std::filesystem::path&)> start_installer;
    // The installer runs: the program saves its state and ends (no question).
    std::function<void()> quit;
  };

  UpdateFeature(FeatureHost& host, FeatureRoutes& routes, SettingsStore& settings);
  // Cancels a transfer in flight and waits for the workers.
  ~UpdateFeature() override;

  void configure(Setup setup);
  // The window's part of the setup; the rest keeps its defaults.
  void set_window_hooks(std::function<void()> wake, std::function<void()> quit);
  const Setup& setup() const { return setup_; }

  // Start-up: the silent check, when "AutoUpdate" allows and a day has passed
  // since "LastUpdateCheck" (stored now, whatever the outcome).
  void start_daily_check(std::int64_t now_seconds);
  void start_check(bool manual);
  // Start-up: installers of this version or older have done their work.
  void remove_old_installers();
  // UI thread: applies whatever the workers left.
  void deliver();

  bool checking() const { return checking_; }
  bool downloading() const { return downloading_; }
  // The verified installer kept after the user held back at the last question.
  const std::optional<std::filesystem::path>& kept_installer() const { return kept_path_; }

 private:
  // `manual`: the user asked, so a download already under way is named.
  void offer(const UpdateInfo& info, bool manual);
  void start_download(const UpdateInfo& info);
  void install(const std::filesystem::path& installer);
  void show_progress();
  void join_finished();

  FeatureHost& host_;
  SettingsStore& settings_;
  Setup setup_;

  bool checking_ = false, downloading_ = false, question_open_ = false;
  // The running check's answer is shown: a manual check was asked for.
  bool check_manual_ = false;
  std::optional<std::filesystem::path> kept_path_;
  std::string kept_version_;
  std::uint64_t expected_size_ = 0;
  int shown_percent_ = -1;

  HandOverSlot<UpdateCheckResult> check_slot_;
  HandOverSlot<UpdateDownloadResult> download_slot_;
  std::atomic<std::uint64_t> received_{0};
  std::atomic<bool> cancel_{false};
  std::thread check_thread_, download_thread_;
};

}  // namespace brisvel
