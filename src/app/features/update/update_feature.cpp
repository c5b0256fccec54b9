/*
 * Runs update checks and downloads on worker threads and turns their results into toasts,
 * questions and the installer's start on the UI thread. start_check and start_download each start
 * one thread that stores a single result in its HandOverSlot and then calls the window's wake.
 * deliver() later takes those results, clears checking_ or downloading_, and goes on to offer()
 * and install(). The flags, the kept installer path and question_open_ are touched only on the UI
 * thread, while received_ and cancel_ are atomics shared with the workers.
 */
#include "app/features/update/update_feature.h"

#include <algorithm>
#include <system_error>

#include "app/commands.h"
#include "app/feature_routes.h"
#include "app/ui_host.h"
#include "i18n/language.h"
#include "i18n/tr.h"
#include "platform/settings_store.h"
#include "platform/update_check.h"

namespace brisvel {
namespace {

// The publisher's manifest is named by the release build
// (-DBRISVEL_UPDATE_MANIFEST_URL=https://host/brisvel/update.json); the
// "UpdateManifest" setting points one installation at another server. A build
// without either never checks by itself, and a manual check fails at once.
#ifndef BRISVEL_UPDATE_MANIFEST_URL
#define BRISVEL_UPDATE_MANIFEST_URL ""
#endif
constexpr std::string_view kDefaultManifestUrl = BRISVEL_UPDATE_MANIFEST_URL;
constexpr std::string_view kManifestSetting = "UpdateManifest";

std::string downloading_text() { return std::string(tr("업데이트 받는 중…", "Downloading update…")); }

std::string question_text(const UpdateInfo& info) {
  return std::string(tr("새 버전이 있습니다:", "A new version is available:")) + " " +
         info.version + "\n(" + std::string(tr("지금", "current")) + " " +
         std::string(kCurrentVersion) + ")\n\n" + std::string(tr("지금 업데이트할까요?", "Update now?"));
}

}  // namespace

UpdateFeature::UpdateFeature(FeatureHost& host, FeatureRoutes& routes, SettingsStore& settings)
    : host_(host), settings_(settings) {
  // A stored "UpdateManifest" takes the place of the build's URL; when both are empty,
  // start_daily_check returns at once.
  setup_.endpoint.manifest_url =
      settings_.read_text(kManifestSetting).value_or(std::string(kDefaultManifestUrl));
  setup_.download.folder = default_update_folder();
  // The trust anchor is set only when one ships; otherwise download.trust keeps its default.
  if (auto anchor = shipped_update_anchor()) setup_.download.trust.anchor_pem = std::move(*anchor);
  setup_.fetch = curl_transfer;
  setup_.start_installer = start_update_installer;
  routes.on_command(command::kCheckUpdates, [this] { start_check(true); });
}

UpdateFeature::~UpdateFeature() {
  // Setting cancel_ first makes every progress callback return false, so transfers in flight are
  // cut short and the joins below don't wait for a whole download.
  cancel_ = true;
  if (check_thread_.joinable()) check_thread_.join();
  if (download_thread_.joinable()) download_thread_.join();
}

void UpdateFeature::configure(Setup setup) { setup_ = std::move(setup); }

void UpdateFeature::set_window_hooks(std::function<void()> wake, std::function<void()> quit) {
  setup_.wake = std::move(wake);
  setup_.quit = std::move(quit);
}

// Assigning a new std::thread over one still joinable would call std::terminate, so finished
// workers are joined first; only those whose flag deliver() has already cleared are joined, and a
// running worker is never waited on here.
void UpdateFeature::join_finished() {
  if (!checking_ && check_thread_.joinable()) check_thread_.join();
  if (!downloading_ && download_thread_.joinable()) download_thread_.join();
}

void UpdateFeature::remove_old_installers() {
  remove_stale_installers(setup_.download.folder, kCurrentVersion);
}

void UpdateFeature::start_daily_check(std::int64_t now_seconds) {
  if (setup_.endpoint.manifest_url.empty()) return;
  // The stamp is written before the check starts, so a failed check still counts as the day's
  // check.
  if (!update_due(now_seconds, settings_.read_text(setting::kLastUpdateCheck),
                  settings_.read_u32(setting::kAutoUpdate)))
    return;
  settings_.write_text(setting::kLastUpdateCheck, update_check_stamp(now_seconds));
  start_check(false);
}

void UpdateFeature::start_check(bool manual) {
  // While a silent check is running, this only marks it manual and shows the toast, and deliver()
  // then reports that check's answer.
  if (manual) {
    check_manual_ = true;
    host_.show_toast(std::string(tr("업데이트 확인 중…", "Checking for updates…")));
  }
  if (checking_) return;
  join_finished();
  checking_ = true;
  UpdateEndpoint endpoint = setup_.endpoint;
  endpoint.language = std::string(language_code(ui_language()));
  // The endpoint and callbacks are captured by value, so a later configure() does not change a
  // check already in flight.
  check_thread_ = std::thread([this, endpoint, fetch = setup_.fetch, wake = setup_.wake] {
    // A transfer the program is closing for is cut short through its progress.
    UpdateFetch cancellable = [&](const CurlTransfer& transfer) {
      // Only the copy's progress is replaced, so the caller's fetch and transfer stay as given
      // while cancel_ can stop this one.
      CurlTransfer copy = transfer;
      copy.progress = [this](std::uint64_t) { return !cancel_.load(); };
      return fetch(copy);
    };
    check_slot_.store(check_for_update(endpoint, cancellable));
    if (wake) wake();
  });
}

void UpdateFeature::start_download(const UpdateInfo& info) {
  join_finished();
  downloading_ = true;
  expected_size_ = info.size;
  received_ = 0;
  shown_percent_ = -1;
  host_.show_toast(downloading_text());
  UpdateDownload download = setup_.download;
  download_thread_ = std::thread([this, info, download, fetch = setup_.fetch,
                                  wake = setup_.wake]() mutable {
    std::uint64_t last_woken = 0;
    download.progress = [&](std::uint64_t received) {
      received_ = received;
      // Enough wakes to move a percentage along, not one per packet.
      if (wake && received - last_woken >= std::max<std::uint64_t>(info.size / 100, 256 * 1024)) {
        last_woken = received;
        wake();
      }
      return !cancel_.load();
    };
    download_slot_.store(download_update(info, download, fetch));
    if (wake) wake();
  });
}

void UpdateFeature::show_progress() {
  if (!downloading_ || expected_size_ == 0) return;
  // 37 MiB received of 100 MiB gives 37; more bytes than expected still shows 100, and a toast is
  // shown only when the number changes.
  const int percent = int(std::min<std::uint64_t>(received_ * 100 / expected_size_, 100));
  if (percent == shown_percent_) return;
  shown_percent_ = percent;
  host_.show_toast(downloading_text() + " " + std::to_string(percent) + "%");
}

void UpdateFeature::deliver() {
  show_progress();
  // checking_ is cleared only once the result is taken, so start_check doesn't start a second
  // check before deliver() has handled the first.
  if (auto result = check_slot_.take()) {
    checking_ = false;
    // Reading and clearing the flag together makes the next check silent unless a manual one is
    // asked for again.
    const bool manual = std::exchange(check_manual_, false);
    switch (result->kind) {
      case UpdateCheckResult::Kind::UpToDate:
        if (manual)
          host_.show_toast(std::string(tr("최신 버전입니다", "You're up to date")) + " (" +
                           std::string(kCurrentVersion) + ")");
        break;
      case UpdateCheckResult::Kind::Failed:
        if (manual) host_.show_toast(result->message);
        break;
      case UpdateCheckResult::Kind::Available:
        offer(result->info, manual);
        break;
    }
  }
  if (auto result = download_slot_.take()) {
    downloading_ = false;
    // A failed download is reported whether or not the check that offered it was manual.
    if (!result->ok) return host_.show_toast(result->message);
    // The path and its file name are kept so that offer() can reuse this installer if install() is
    // held back or fails.
    kept_path_ = result->installer;
    kept_version_ = result->installer.filename().string();
    install(result->installer);
  }
}

void UpdateFeature::offer(const UpdateInfo& info, bool manual) {
  // The question already open is the answer to this check too.
  if (question_open_) return;
  if (downloading_) {
    if (manual) host_.show_toast(downloading_text());
    return;
  }
  // The flag stays set for as long as ask_yes_no takes to answer, so an offer() or install()
  // reached meanwhile returns without a second question.
  question_open_ = true;
  const bool yes = host_.host().ask_yes_no(question_text(info));
  question_open_ = false;
  if (!yes) return;
  // The installer verified for this version earlier is still ours: no second download.
  std::error_code error;
  // The kept file is reused only when its name matches this version's installer name and it is
  // still a regular file; with the error_code overload, a missing or unreadable path simply counts
  // as no.
  if (kept_path_ && kept_version_ == installer_file_name(info.version) &&
      std::filesystem::is_regular_file(*kept_path_, error))
    return install(*kept_path_);
  start_download(info);
}

void UpdateFeature::install(const std::filesystem::path& installer) {
  if (question_open_) return;
  // Counts the tabs with unsaved changes; two such tabs put confirm_discard_text(2) in the
  // question.
  const auto changed = static_cast<size_t>(std::count_if(
      host_.tabs().begin(), host_.tabs().end(), [](const auto& tab) { return tab->changed; }));
  if (changed > 0) {
    question_open_ = true;
    const bool discard = host_.host().ask_yes_no(confirm_discard_text(changed));
    question_open_ = false;
    // The installer stays verified and kept; the next offer of this version uses it.
    if (!discard) return;
  }
  // Without a start_installer nothing happens, and the installer stays kept.
  if (!setup_.start_installer) return;
  // On failure the system's text is shown and kept_path_ stays set, so a later offer of the same
  // version can retry without downloading again.
  if (auto failure = setup_.start_installer(installer)) return host_.show_toast(*failure);
  // Once the installer has started, the kept path is dropped and quit, when set, ends the program.
  kept_path_.reset();
  if (setup_.quit) setup_.quit();
}

}  // namespace brisvel
