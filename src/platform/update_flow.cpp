/*
 * Drives self-update. check_for_update fetches the manifest, parses it and compares its version
 * with the running one. download_update fetches the installer and its ".p7s" signature, checks the
 * size, SHA-256 and signature, then writes the installer into a private folder.
 * start_update_installer launches it. All network access goes through the caller's UpdateFetch,
 * and failures come back as message text.
 */
#include "platform/update_flow.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "i18n/tr.h"
#include "platform/atomic_file.h"
#include "platform/xdg_dirs.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

std::string download_failed() { return std::string(tr("다운로드하지 못했습니다", "Download failed")); }

std::string system_text(int error) { return std::generic_category().message(error); }

// The body of a finished transfer with a success status, or none.
std::optional<std::vector<std::uint8_t>> fetched_body(const UpdateFetch& fetch,
                                                      const CurlTransfer& transfer) {
  auto answer = fetch(transfer);
  auto* response = std::get_if<CurlResponse>(&answer);
  // A fetch that returns anything other than a CurlResponse, or a status outside 200 to 299,
  // counts as a failure.
  if (!response || response->status < 200 || response->status > 299) return std::nullopt;
  return std::move(response->body);
}

UpdateDownloadResult download_failure(std::string message) {
  return UpdateDownloadResult{false, {}, std::move(message)};
}

}  // namespace

UpdateCheckResult check_for_update(const UpdateEndpoint& endpoint, const UpdateFetch& fetch) {
  using Kind = UpdateCheckResult::Kind;
  CurlTransfer transfer;
  transfer.url = manifest_request_url(endpoint.manifest_url, endpoint.language);
  transfer.protocols = endpoint.protocols;
  transfer.max_bytes = kManifestLimit;
  transfer.timeout_seconds = endpoint.timeout_seconds;
  const auto body = fetched_body(fetch, transfer);
  if (!body) return {Kind::Failed, {}, download_failed()};
  const std::string_view text(reinterpret_cast<const char*>(body->data()), body->size());
  // A manifest that is not valid UTF-8 is reported with the EILSEQ system text before any parsing.
  if (!is_valid_utf8(text)) return {Kind::Failed, {}, system_text(EILSEQ)};
  auto manifest = parse_manifest(text);
  if (auto* failure = std::get_if<std::string>(&manifest)) return {Kind::Failed, {}, *failure};
  UpdateInfo& info = std::get<UpdateInfo>(manifest);
  // Only a strictly newer version is offered; an equal or older one reports up to date.
  if (compare_versions(info.version, kCurrentVersion) <= 0) return {Kind::UpToDate, {}, {}};
  return {Kind::Available, std::move(info), {}};
}

std::string installer_file_name(std::string_view version) {
  return "brisvel-Setup-" + std::string(version) + ".run";
}

UpdateDownloadResult download_update(const UpdateInfo& info, const UpdateDownload& download,
                                     const UpdateFetch& fetch) {
  CurlTransfer transfer;
  transfer.url = info.url;
  transfer.protocols = download.protocols;
  transfer.max_bytes = kInstallerLimit;
  transfer.timeout_seconds = download.timeout_seconds;
  transfer.progress = download.progress;
  const auto installer = fetched_body(fetch, transfer);
  if (!installer) return download_failure(download_failed());
  // A manifest size of 0 skips the size check. The SHA-256 check is an exact comparison of hex
  // text.
  if (info.size != 0 && installer->size() != info.size)
    return download_failure(
        std::string(tr("받은 파일 크기가 다릅니다", "Downloaded size mismatch")));
  if (sha256_hex(*installer) != info.sha256)
    return download_failure(std::string(tr("받은 파일이 손상되었습니다 (해시 불일치)",
                                           "Downloaded file is corrupt (hash mismatch)")));

  const std::string unverified(tr("설치 파일의 디지털 서명을 확인할 수 없습니다",
                                  "The installer's digital signature could not be verified"));
  // The signature request copies the installer transfer's protocols and timeout. It caps the body
  // at 1 MiB and drops the progress callback, so progress tracks only the installer.
  CurlTransfer signature_transfer = transfer;
  signature_transfer.url = info.url + ".p7s";
  signature_transfer.max_bytes = 1024 * 1024;
  signature_transfer.progress = nullptr;
  const auto signature = fetched_body(fetch, signature_transfer);
  if (!signature || !verify_installer_signature(*installer, *signature, download.trust))
    return download_failure(unverified);

  // Nothing is written to disk until the size, hash and signature have all passed.
  auto folder = prepare_update_folder(download.folder);
  if (auto* failure = std::get_if<std::string>(&folder)) return download_failure(*failure);
  const std::filesystem::path path =
      std::get<std::filesystem::path>(folder) / installer_file_name(info.version);
  const std::string_view bytes(reinterpret_cast<const char*>(installer->data()),
                               installer->size());
  // errno is cleared first, so a failure that sets no errno is reported as EIO and not with an
  // older value.
  errno = 0;
  if (!write_file_atomically(path.string(), bytes, 0700))
    return download_failure(system_text(errno != 0 ? errno : EIO));
  return UpdateDownloadResult{true, path, {}};
}

std::optional<std::string> start_update_installer(const std::filesystem::path& installer) {
  std::string program = installer.string();
  // The argv pointers point into these local strings, which stay alive until posix_spawn returns.
  std::string switches[] = {"/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/UPDATE=1"};
  char* argv[] = {program.data(), switches[0].data(), switches[1].data(), switches[2].data(),
                  switches[3].data(), nullptr};
  posix_spawnattr_t attributes;
  if (int error = posix_spawnattr_init(&attributes); error != 0) return system_text(error);
  // Its own session: the installer outlives this program, which ends next.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // Passing environ gives the installer this process's environment. Success here means only that
  // the child started, not that the install worked.
  const int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return system_text(error);
  return std::nullopt;
}

void remove_stale_installers(const std::filesystem::path& folder,
                             std::string_view current_version) {
  constexpr std::string_view kPrefix = "brisvel-Setup-", kSuffix = ".run";
  std::error_code error;
  // Iteration stops at the first listing error and leaves the remaining files in place; failed
  // removals are ignored.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    // Example: "brisvel-Setup-1.2.3.run" yields version "1.2.3". Installers for the current
    // version or older are removed, and newer ones are kept.
    const std::string_view version = std::string_view(name).substr(
        kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    std::error_code ignored;
    if (compare_versions(version, current_version) <= 0 && !it->is_directory(ignored))
      std::filesystem::remove(it->path(), ignored);
  }
}

std::filesystem::path default_update_folder() {
  return std::filesystem::path(cache_home()) / "brisvel" / "updates";
}

std::variant<std::filesystem::path, std::string> prepare_update_folder(
    const std::filesystem::path& folder) {
  std::error_code error;
  // Parent folders are created with default permissions, and their errors are ignored; only the
  // final folder is made 0700 and checked.
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return system_text(errno);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return system_text(errno);
  // lstat does not follow links, so a symbolic link in place of the folder is refused. The next
  // check also refuses a folder owned by another user.
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return system_text(ENOTDIR);
  if (st.st_uid != ::geteuid()) return system_text(EPERM);
  // An owned folder with any other permission bits is tightened to 0700 before use.
  if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
    return system_text(errno);
  return folder;
}

}  // namespace brisvel
