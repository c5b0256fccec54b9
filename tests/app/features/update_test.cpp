/*
 * Tests the update feature's check, offer, download and install flow against a publisher served
 * from memory. The fixture's fetch callback answers the manifest, the installer and its .p7s
 * signature, and records every URL it is asked for. It can also block on shared futures so a test
 * holds a worker mid-request. Workers report through the wake callback, which counts wakes under
 * the mutex; next_result waits for one wake not yet taken, then calls deliver() so the feature
 * handles the result on the test thread. Installer starts and quits are recorded, not run, and
 * yes/no answers come from the fake host.
 */
#include "app/features/update/update_feature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>

#include "fake_host.h"
#include "fixtures/pdf_writer.h"
#include "platform/test_publisher.h"
#include "platform/update_check.h"

namespace brisvel {
namespace {

using testing::bytes_of;

const std::string kManifestUrl = "https://updates.test/brisvel/update.json";
const std::string kInstallerUrl = "https://updates.test/brisvel-Setup-1.2.0.run";
// The manifest carries this body's SHA-256 and the publisher signs the same bytes, so a download
// is checked against both.
const std::string kInstaller = "#!/bin/sh\nexit 0\n";

// Plays the publisher's server in memory and counts what each worker asked.
struct UpdateFixture : ::testing::Test {
  fixtures::TempDir dir;
  testing::AppHarness harness;
  UpdateFeature& updates = *harness.app.feature<UpdateFeature>();
  testing::TestPublisher publisher;
  // The index of the certificate issued under the update publisher name; sign() takes it to
  // produce the .p7s answer.
  size_t signer = publisher.issue({std::string(kUpdatePublisherName)});

  std::mutex mutex;
  std::condition_variable woken;
  // Workers raise wakes and next_result raises taken_wakes; their difference is the number of
  // results not yet delivered.
  int wakes = 0, taken_wakes = 0;
  std::vector<std::string> fetched;
  // Read under the mutex when the manifest is fetched, so a test may change it between checks.
  std::string manifest_version = "1.2.0";
  // Set to hold the manifest's answer back until the test lets it go.
  std::shared_future<void> hold;
  // The same for the installer.
  std::shared_future<void> hold_installer;
  std::vector<std::filesystem::path> started;
  // Empty means the installer started; a message makes start_installer fail with that text.
  std::optional<std::string> start_failure;
  int quits = 0;

  UpdateFixture() {
    UpdateFeature::Setup setup;
    setup.endpoint.manifest_url = kManifestUrl;
    setup.download.folder = dir / "updates";
    setup.download.trust.anchor_pem = publisher.root_pem();
    setup.fetch = [this](const CurlTransfer& t) -> std::variant<CurlResponse, std::string> {
      // The futures are copied under the lock and waited on outside it. Waiting while holding the
      // mutex would block next_result and the wake callback until the test released the hold.
      std::shared_future<void> wait_for, wait_for_installer;
      {
        std::lock_guard lock(mutex);
        fetched.push_back(t.url);
        wait_for = hold;
        wait_for_installer = hold_installer;
      }
      // A prefix match, because the request adds a query such as ?v=1.1.0&lang=en.
      if (t.url.starts_with(kManifestUrl)) {
        if (wait_for.valid()) wait_for.wait();
        std::lock_guard lock(mutex);
        // The body is built under the lock because manifest_version is shared with the test
        // thread.
        const std::string body = "{\"version\":\"" + manifest_version + "\",\"url\":\"" +
                                 kInstallerUrl + "\",\"sha256\":\"" +
                                 sha256_hex(bytes_of(kInstaller)) + "\"}";
        return CurlResponse{200, bytes_of(body)};
      }
      if (t.url == kInstallerUrl) {
        if (wait_for_installer.valid()) wait_for_installer.wait();
        return CurlResponse{200, bytes_of(kInstaller)};
      }
      if (t.url == kInstallerUrl + ".p7s") return CurlResponse{200, publisher.sign(signer, bytes_of(kInstaller))};
      // Any other URL gets the error alternative instead of a response.
      return std::string("no such file");
    };
    setup.wake = [this] {
      std::lock_guard lock(mutex);
      ++wakes;
      // notify_all wakes next_result, which rechecks wakes against taken_wakes.
      woken.notify_all();
    };
    setup.start_installer = [this](const std::filesystem::path& path) {
      started.push_back(path);
      return start_failure;
    };
    setup.quit = [this] { ++quits; };
    updates.configure(std::move(setup));
  }

  // Waits for the next worker's wake, then lets the UI take what it left.
  void next_result() {
    {
      std::unique_lock lock(mutex);
      // After 30 s without an untaken wake the assertion fails. It returns only from this helper,
      // so the test goes on.
      ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(30), [&] { return wakes > taken_wakes; }));
      ++taken_wakes;
    }
    updates.deliver();
  }
  size_t fetches() {
    std::lock_guard lock(mutex);
    return fetched.size();
  }
  // An empty string when no toast is showing.
  std::string toast() { return harness.app.toast().value_or(""); }
};

TEST_F(UpdateFixture, AManualCheckShowsEveryOutcomeASilentOneOnlyTheOffer) {
  // "1.1" is read as 1.1.0, equal to the running version, so no offer is made.
  manifest_version = "1.1";
  harness.app.run_command(command::kCheckUpdates);
  EXPECT_EQ(toast(), "Checking for updates…");
  next_result();
  EXPECT_EQ(toast(), "You're up to date (1.1.0)");

  // Every toast starts the toast timer: a silent check starts none.
  harness.host.toast_timer_ms = 0;
  // With the timer reset to 0, any toast from this check would set it again.
  updates.start_check(false);
  next_result();
  EXPECT_EQ(harness.host.toast_timer_ms, 0);

  // This version text is refused with the toast "manifest", and no question is asked.
  manifest_version = "1.2.0-beta";
  harness.app.run_command(command::kCheckUpdates);
  next_result();
  EXPECT_EQ(toast(), "manifest");
  EXPECT_TRUE(harness.host.questions.empty());
  // The first request of the fixture names the running version and the language.
  EXPECT_EQ(fetched.front(), kManifestUrl + "?v=1.1.0&lang=en");
}

TEST_F(UpdateFixture, AManualCheckDuringASilentOneIsAnsweredAndRunsOnce) {
  manifest_version = "1.1";
  std::promise<void> release;
  // The manifest answer is held so the manual check arrives while the silent one is still running.
  hold = release.get_future().share();
  updates.start_check(false);
  harness.app.run_command(command::kCheckUpdates);
  EXPECT_TRUE(updates.checking());
  release.set_value();
  next_result();
  EXPECT_EQ(toast(), "You're up to date (1.1.0)");
  // The manual check joined the running one instead of fetching again, yet its outcome is still
  // shown.
  EXPECT_EQ(fetches(), 1u);
  EXPECT_FALSE(updates.checking());
}

TEST_F(UpdateFixture, ACheckDuringADownloadNeitherAsksNorDownloadsAgain) {
  std::promise<void> release;
  // Holding the installer keeps the download open while the second check runs.
  hold_installer = release.get_future().share();
  // The single yes goes to the first offer; a second question would find no answer left.
  harness.host.yes_no_answers = {true};
  updates.start_check(false);
  next_result();
  EXPECT_TRUE(updates.downloading());
  harness.app.run_command(command::kCheckUpdates);
  next_result();
  EXPECT_EQ(harness.host.questions.size(), 1u);
  EXPECT_EQ(toast(), "Downloading update…");
  release.set_value();
  next_result();
  EXPECT_EQ(started.size(), 1u);
  // The installer URL appears once in the fetch log even after two checks.
  EXPECT_EQ(std::count(fetched.begin(), fetched.end(), kInstallerUrl), 1);
}

TEST_F(UpdateFixture, NoToTheOfferDownloadsNothing) {
  harness.host.yes_no_answers.push_back(false);
  updates.start_check(false);
  next_result();
  ASSERT_EQ(harness.host.questions.size(), 1u);
  EXPECT_EQ(harness.host.questions[0],
            "A new version is available: 1.2.0\n(current 1.1.0)\n\nUpdate now?");
  EXPECT_EQ(fetches(), 1u);
  EXPECT_FALSE(updates.downloading());
}

TEST_F(UpdateFixture, UnsavedChangesAreAskedAboutBeforeTheInstallerStarts) {
  harness.open_ready();
  DocumentChanged edit;
  edit.doc = harness.app.tabs()[0]->doc_id;
  edit.changed = true;
  edit.undo_depth = 1;
  harness.deliver(std::move(edit));
  ASSERT_TRUE(harness.app.tabs()[0]->changed);

  // Yes to the update, No to losing the changes: the verified installer is kept.
  harness.host.yes_no_answers = {true, false};
  updates.start_check(false);
  next_result();
  EXPECT_EQ(toast(), "Downloading update…");
  next_result();
  ASSERT_EQ(harness.host.questions.size(), 2u);
  EXPECT_EQ(harness.host.questions[1], confirm_discard_text(1));
  EXPECT_TRUE(started.empty());
  ASSERT_TRUE(updates.kept_installer());
  // The kept installer sits in the download folder under the last path segment of its URL.
  EXPECT_EQ(*updates.kept_installer(), dir / "updates" / "brisvel-Setup-1.2.0.run");
  EXPECT_EQ(quits, 0);

  // The next offer of that version uses it without a second download.
  const size_t before = fetches();
  // Yes to the offer, then yes to losing the changes, so the kept file starts and the program
  // quits.
  harness.host.yes_no_answers = {true, true};
  updates.start_check(true);
  next_result();
  // One more fetch in total, the manifest alone.
  EXPECT_EQ(fetches(), before + 1);  // the manifest alone
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], dir / "updates" / "brisvel-Setup-1.2.0.run");
  EXPECT_EQ(quits, 1);
}

TEST_F(UpdateFixture, AnInstallerThatCannotStartSaysWhyAndTheProgramStays) {
  start_failure = "Permission denied";
  harness.host.yes_no_answers = {true};
  updates.start_check(false);
  next_result();
  next_result();
  EXPECT_EQ(started.size(), 1u);
  EXPECT_EQ(toast(), "Permission denied");
  EXPECT_EQ(quits, 0);
}

TEST_F(UpdateFixture, TheDailyCheckRunsWhenDueAndStampsItsStart) {
  const std::int64_t now = 2'000'000'000;
  // The last check was stamped 100 s ago, less than one interval, so the next call starts nothing.
  harness.settings.write_text(setting::kLastUpdateCheck, update_check_stamp(now - 100));
  updates.start_daily_check(now);
  EXPECT_FALSE(updates.checking());
  harness.host.yes_no_answers = {false};
  // Exactly one interval after the stamp counts as due.
  updates.start_daily_check(now + kUpdateCheckInterval);
  EXPECT_TRUE(updates.checking());
  EXPECT_EQ(harness.settings.read_text(setting::kLastUpdateCheck),
            update_check_stamp(now + kUpdateCheckInterval));
  next_result();
  // With the setting at 0, even ten intervals later no daily check starts.
  harness.settings.write_u32(setting::kAutoUpdate, 0);
  updates.start_daily_check(now + 10 * kUpdateCheckInterval);
  EXPECT_FALSE(updates.checking());

  // A build that names no manifest never checks by itself.
  UpdateFeature::Setup unnamed = updates.setup();
  // An empty manifest URL turns the daily check off while the setting is back on.
  unnamed.endpoint.manifest_url.clear();
  updates.configure(unnamed);
  harness.settings.write_u32(setting::kAutoUpdate, 1);
  updates.start_daily_check(now + 20 * kUpdateCheckInterval);
  EXPECT_FALSE(updates.checking());
}

}  // namespace
}  // namespace brisvel
