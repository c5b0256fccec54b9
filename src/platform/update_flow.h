// One update check and one installer download, each run start to end on a
// worker thread. Transfers go through curl_transfer (passed in, so tests can
// talk to a server on the loopback address); nothing here touches the UI.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "http/curl_transfer.h"
#include "platform/update_manifest.h"
#include "platform/update_signature.h"

namespace brisvel {

using UpdateFetch = std::function<std::variant<CurlResponse, std::string>(const CurlTransfer&)>;

// The manifest may be small; an installer may not be endless.
inline constexpr std::uint64_t kManifestLimit = 64 * 1024;
inline constexpr std::uint64_t kInstallerLimit = 512ull * 1024 * 1024;

struct UpdateCheckResult {
  enum class Kind : std::uint8_t { UpToDate, Available, Failed };
  Kind kind = Kind::Failed;
  UpdateInfo info;      // Available
  std::string message;  // Failed
};

struct UpdateEndpoint {
  std::string manifest_url;
  std::string language;  // the UI language's code
  std::string protocols = "https";
  // A few kilobytes: a minute is plenty, and closing the program waits for it.
  int timeout_seconds = 60;
};

// "Download failed" for any failed transfer or HTTP status other than 2xx;
// the system's text for a manifest that is not UTF-8; "manifest" for one that
// breaks the rules.
UpdateCheckResult check_for_update(const UpdateEndpoint& endpoint, const UpdateFetch& fetch);

struct UpdateDownload {
  std::filesystem::path folder;  // private: see prepare_update_folder
  UpdateTrust trust;
  std::string protocols = "https";
  int timeout_seconds = 600;
  // Bytes received so far; false cancels. May be empty.
  std::function<bool(std::uint64_t received)> progress;
};

struct UpdateDownloadResult {
  bool ok = false;
  std::filesystem::path installer;  // ok
  std::string message;              // not ok
};

// The installer's file name for a version: "brisvel-Setup-<version>.run".
std::string installer_file_name(std::string_view version);

// Fetches the installer and its detached signature (the installer's URL with
// ".p7s" added), checks the size, the digest and the signature while the bytes
// are still in memory, and only then writes them to the installer file in
// `folder` (a fresh temporary name renamed into place), executable by the
// user alone. Nothing that failed a check is ever written.
UpdateDownloadResult download_update(const UpdateInfo& info, const UpdateDownload& download,
                                     const UpdateFetch& fetch);

// Starts the installer in a session of its own with the switches of an
// unattended update ("/SILENT" "/SUPPRESSMSGBOXES" "/NORESTART" "/UPDATE=1"),
// without waiting for it. The system's text when it cannot be started.
std::optional<std::string> start_update_installer(const std::filesystem::path& installer);

// Deletes the installers in `folder` for versions not newer than
// `current_version`: once the update ran, its installer only takes up room.
// Other files are left alone.
void remove_stale_installers(const std::filesystem::path& folder,
                             std::string_view current_version);

// "brisvel/updates" under the user's cache folder ($XDG_CACHE_HOME or ~/.cache).
std::filesystem::path default_update_folder();

// Creates the folder (and its parents) when missing and makes sure it is a
// real folder, not a link, owned by this user and closed to everyone else
// (mode 0700, tightened when it was looser). The system's text on failure.
std::variant<std::filesystem::path, std::string> prepare_update_folder(
    const std::filesystem::path& folder);

}  // namespace brisvel
