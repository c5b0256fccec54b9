/*
 * Tests the update flow end to end against a loopback HTTP server. `check_for_update` fetches a
 * JSON manifest and compares its version with the running one. `download_update` fetches an
 * installer and its detached signature, then checks the size, SHA-256 digest and signature against
 * a test root; a failed check leaves no file in the folder. Other helpers prepare the private
 * download folder, remove stale installers and start an installer. Every transfer goes through
 * curl_transfer, limited to the protocols the caller allows.
 */
#include "platform/update_flow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <thread>
#include <mutex>

#include "fixtures/loopback_http.h"
#include "platform/test_publisher.h"
#include "platform/test_support.h"

namespace brisvel {
namespace {

using testing::bytes_of;
using testing::HttpRequest;
using testing::LoopbackHttp;
using testing::TempDir;
using testing::TestPublisher;

// A script that exits 0, padded with 5000 'x' bytes; its exact length is the size info() reports.
const std::string kInstaller = "#!/bin/sh\nexit 0\n" + std::string(5000, 'x');

// A loopback server with replies by path; every path asked is recorded.
struct Server {
  // The request handler and set both lock this mutex around replies and asked.
  std::mutex mutex;
  std::map<std::string, std::string> replies;
  // Full request paths, query string included, in arrival order.
  std::vector<std::string> asked;
  LoopbackHttp http{[this](const HttpRequest& request) {
    std::lock_guard lock(mutex);
    asked.push_back(request.path);
    // The query is cut off before the lookup, so a reply serves any query on its path; an unknown
    // path gets a 404 with an empty body.
    const std::string path = request.path.substr(0, request.path.find('?'));
    auto it = replies.find(path);
    return it != replies.end() ? it->second : LoopbackHttp::reply(404, "");
  }};
  void set(const std::string& path, std::string reply) {
    std::lock_guard lock(mutex);
    replies[path] = std::move(reply);
  }
};

UpdateEndpoint endpoint_of(Server& server) {
  // The manifest URL on this server, with language "en" (sent as lang=en) and only the http
  // protocol allowed.
  return UpdateEndpoint{server.http.url("/brisvel/update.json"), "en", "http", 10};
}

TEST(UpdateCheck, AnswersFromTheManifest) {
  Server server;
  using Kind = UpdateCheckResult::Kind;
  // A manifest with a version, an installer URL and the upper-case digest "AB".
  auto manifest = [](const std::string& version) {
    return LoopbackHttp::reply(200, "{\"version\":\"" + version +
                                        "\",\"url\":\"https://h.test/s.run\",\"sha256\":\"AB\"}");
  };
  struct Case {
    const char* name;
    std::string reply;
    Kind kind;
    std::string message;
  } cases[] = {
      {"same version", manifest("1.1"), Kind::UpToDate, ""},
      {"older", manifest("1.0.9"), Kind::UpToDate, ""},
      {"newer", manifest("1.2.0"), Kind::Available, ""},
      {"beta", manifest("1.2.0-beta"), Kind::Failed, "manifest"},
      {"not found", LoopbackHttp::reply(404, "{}"), Kind::Failed, "Download failed"},
      {"not UTF-8", LoopbackHttp::reply(200, "{\"version\":\"\xff\"}"), Kind::Failed,
       std::generic_category().message(EILSEQ)},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"version\":", Kind::Failed,
       "Download failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.set("/brisvel/update.json", c.reply);
    const UpdateCheckResult result = check_for_update(endpoint_of(server), curl_transfer);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.message, c.message);
    if (c.kind == Kind::Available) {
      EXPECT_EQ(result.info.version, "1.2.0");
      // The digest is kept in lower case: "AB" becomes "ab".
      EXPECT_EQ(result.info.sha256, "ab");
    }
  }
  // The request carries the running version as 1.1.0 and the language as query parameters.
  EXPECT_EQ(server.asked.back(), "/brisvel/update.json?v=1.1.0&lang=en");
  // Only the protocols allowed: the same manifest over plain http is refused for https only.
  UpdateEndpoint strict = endpoint_of(server);
  strict.protocols = "https";
  server.set("/brisvel/update.json", manifest("1.2.0"));
  // With only https allowed, the http URL is refused and no reply is used.
  EXPECT_EQ(check_for_update(strict, curl_transfer).message, "Download failed");
}

// Each test gets its own server, home folder and root. signer is a certificate issued under that
// root with the publisher name the update code expects.
struct InstallerDownload : ::testing::Test {
  Server server;
  TempDir home;
  TestPublisher publisher;
  size_t signer = publisher.issue({std::string(kUpdatePublisherName)});

  // Size and digest come from kInstaller, so they match only the unaltered body.
  UpdateInfo info() {
    return UpdateInfo{"1.2.0", server.http.url("/setup.run"), sha256_hex(bytes_of(kInstaller)),
                      kInstaller.size()};
  }
  UpdateDownload download() {
    UpdateDownload d;
    // Downloads go to cache/updates under the test's temporary folder; the success case shows the
    // folder being made.
    d.folder = std::filesystem::path(home.path()) / "cache" / "updates";
    // This test's root is the only trust anchor, so only signatures from its chain can verify.
    d.trust.anchor_pem = publisher.root_pem();
    d.protocols = "http";
    d.timeout_seconds = 10;
    return d;
  }
  // Serves body at /setup.run and a signature over signed_body at /setup.run.p7s; passing two
  // different texts gives a signature over bytes other than those served.
  void publish(const std::string& body, const std::string& signed_body) {
    server.set("/setup.run", LoopbackHttp::reply(200, body));
    const auto signature = publisher.sign(signer, bytes_of(signed_body));
    server.set("/setup.run.p7s",
               LoopbackHttp::reply(200, std::string(signature.begin(), signature.end())));
  }
  std::string folder_listing() {
    const auto folder = download().folder;
    // A folder that was never made lists as empty, just like an empty one.
    return std::filesystem::exists(folder) ? testing::list_folder(folder.string()) : "";
  }
};

TEST_F(InstallerDownload, AVerifiedInstallerLandsInAPrivateFolder) {
  publish(kInstaller, kInstaller);
  std::uint64_t seen = 0;
  UpdateDownload d = download();
  // progress receives the byte count so far, and returning true lets the transfer go on.
  d.progress = [&](std::uint64_t received) {
    seen = received;
    return true;
  };
  const UpdateDownloadResult result = download_update(info(), d, curl_transfer);
  ASSERT_TRUE(result.ok) << result.message;
  // The installer file is named after the version in UpdateInfo.
  EXPECT_EQ(result.installer, d.folder / "brisvel-Setup-1.2.0.run");
  EXPECT_EQ(testing::read_file(result.installer.string()), kInstaller);
  // The last progress report equals the whole installer size.
  EXPECT_EQ(seen, kInstaller.size());
  struct stat st {};
  ASSERT_EQ(::stat(result.installer.c_str(), &st), 0);
  // The installer may run only for its owner, and its folder is private too.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(d.folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Nothing but the installer: no temporary left behind.
  EXPECT_EQ(folder_listing(), "brisvel-Setup-1.2.0.run");

  // An upper-case digest in the manifest matches, and a size of 0 is not checked.
  std::string upper = info().sha256;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  const auto manifest = parse_manifest("{\"version\":\"1.2.0\",\"url\":\"https://x\",\"sha256\":\"" +
                                       upper + "\"}");
  ASSERT_TRUE(std::holds_alternative<UpdateInfo>(manifest));
  UpdateInfo loose = std::get<UpdateInfo>(manifest);
  // Only the URL is swapped for the loopback one; the digest stays upper-case and the size stays
  // 0.
  loose.url = info().url;
  EXPECT_TRUE(download_update(loose, download(), curl_transfer).ok);
}

TEST_F(InstallerDownload, NothingThatFailsACheckIsWritten) {
  const std::string unverified = "The installer's digital signature could not be verified";
  struct Case {
    const char* name;
    std::string installer_reply;
    std::string signed_body;
    UpdateInfo info;
    std::string message;
  };
  std::string tampered = kInstaller;
  // Index 20 falls inside the padding after the 17-byte script header, so the length stays the
  // same and only the content differs.
  tampered[20] = 'y';
  UpdateInfo wrong_size = info();
  wrong_size.size += 1;
  UpdateInfo wrong_digest = info();
  // Replaces the first hex digit with another valid digit, so the digest is well formed but wrong.
  wrong_digest.sha256[0] = wrong_digest.sha256[0] == '0' ? '1' : '0';
  UpdateInfo tampered_info = info();
  tampered_info.sha256 = sha256_hex(bytes_of(tampered));
  // A redirect to https on the same port; with only http allowed, the download fails rather than
  // follow it.
  const std::string https_redirect =
      LoopbackHttp::reply(302, "", "Location: https://127.0.0.1:" +
                                       std::to_string(server.http.port()) + "/setup.run\r\n");
  // Each case must fail with its own message and leave the folder empty or unmade, with no partial
  // file.
  Case cases[] = {
      {"size mismatch", LoopbackHttp::reply(200, kInstaller), kInstaller, wrong_size,
       "Downloaded size mismatch"},
      {"digest mismatch", LoopbackHttp::reply(200, kInstaller), kInstaller, wrong_digest,
       "Downloaded file is corrupt (hash mismatch)"},
      // The manifest's digest matches bytes the publisher never signed.
      {"tampered", LoopbackHttp::reply(200, tampered), kInstaller, tampered_info, unverified},
      {"truncated", "HTTP/1.1 200 OK\r\nContent-Length: 9000\r\n\r\n" + kInstaller, kInstaller,
       info(), "Download failed"},
      {"redirect to another scheme", https_redirect, kInstaller, info(), "Download failed"},
      {"missing", LoopbackHttp::reply(404, ""), kInstaller, info(), "Download failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh signature is published first, then the case's installer reply replaces the one at
    // /setup.run.
    publish(kInstaller, c.signed_body);
    server.set("/setup.run", c.installer_reply);
    const UpdateDownloadResult result = download_update(c.info, download(), curl_transfer);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(folder_listing(), "");
  }
  // A missing signature file.
  publish(kInstaller, kInstaller);
  server.set("/setup.run.p7s", LoopbackHttp::reply(404, ""));
  // Without a signature file, the download fails with the same message as a bad signature.
  EXPECT_EQ(download_update(info(), download(), curl_transfer).message, unverified);
  EXPECT_EQ(folder_listing(), "");
}

TEST_F(InstallerDownload, ACancelledOrSlowTransferLeavesNothing) {
  publish(kInstaller, kInstaller);
  // Closing the program cancels through the progress callback.
  UpdateDownload cancelled = download();
  // Returns false on the first report with bytes received, so the transfer stops as soon as data
  // arrives.
  cancelled.progress = [](std::uint64_t received) { return received == 0; };
  EXPECT_EQ(download_update(info(), cancelled, curl_transfer).message, "Download failed");
  EXPECT_EQ(folder_listing(), "");

  // A server slower than the transfer's time limit.
  LoopbackHttp slow([](const HttpRequest&) {
    // 2.5 seconds exceeds the one-second limit set below.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    return LoopbackHttp::reply(200, kInstaller);
  });
  UpdateInfo slow_info = info();
  slow_info.url = slow.url("/setup.run");
  UpdateDownload impatient = download();
  impatient.timeout_seconds = 1;
  EXPECT_EQ(download_update(slow_info, impatient, curl_transfer).message, "Download failed");
  EXPECT_EQ(folder_listing(), "");
}

TEST(UpdateFolder, IsMadePrivateAndRefusesALink) {
  TempDir dir;
  const std::filesystem::path folder = std::filesystem::path(dir.path()) / "a" / "updates";
  // Also creates the missing parent "a". A success holds the path and a failure holds message
  // text.
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(prepare_update_folder(folder)));
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(prepare_update_folder(folder)));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::filesystem::path link = std::filesystem::path(dir.path()) / "link";
  std::filesystem::create_directory_symlink(folder, link);
  // A symbolic link to a good folder is refused with a message.
  EXPECT_TRUE(std::holds_alternative<std::string>(prepare_update_folder(link)));
}

TEST(UpdateInstaller, OnlyInstallersOfOlderOrTheCurrentVersionAreRemoved) {
  TempDir dir;
  for (const char* name : {"brisvel-Setup-1.0.run", "brisvel-Setup-1.1.0.run",
                           "brisvel-Setup-1.1.1.run", "brisvel-Setup-2.run", "notes.txt",
                           "other-Setup-1.0.run"})
    testing::write_file(dir / name, "x");
  // With the running version "1.1", installers of that version (1.1.0 counts as the same) and
  // older ones are removed. Newer installers and files not named like this program's installers
  // stay.
  remove_stale_installers(dir.path(), "1.1");
  EXPECT_EQ(testing::list_folder(dir.path()),
            "brisvel-Setup-1.1.1.run brisvel-Setup-2.run notes.txt other-Setup-1.0.run");
  remove_stale_installers(dir / "missing", "1.1");  // a folder not made yet is no error
}

TEST(UpdateInstaller, AFileThatCannotRunGivesTheSystemsText) {
  TempDir dir;
  // The result is the system's error text: ENOENT for a missing file, EACCES for one without
  // execute permission.
  EXPECT_EQ(start_update_installer(dir / "missing.run"),
            std::generic_category().message(ENOENT));
  testing::write_file(dir / "plain.run", "#!/bin/sh\n");
  ::chmod((dir / "plain.run").c_str(), 0600);
  EXPECT_EQ(start_update_installer(dir / "plain.run"), std::generic_category().message(EACCES));
}

}  // namespace
}  // namespace brisvel
