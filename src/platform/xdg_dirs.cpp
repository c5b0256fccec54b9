/*
 * Resolves the per-user base folders. Each reads its XDG variable and, when that is unset or not
 * absolute, falls back to a path under the home folder. The home folder itself comes from HOME or
 * from the password database.
 */
#include "platform/xdg_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace brisvel {
namespace {

std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

std::string password_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // When sysconf reports no limit it returns -1, and a 16384-byte buffer is used instead.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // Looks up the effective user id; a failed lookup, a missing entry or a relative home directory
  // all give "/".
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  // Nowhere better to go; the writes fail and settings fall back to defaults.
  return "/";
}

std::string under_home(const char* relative) {
  std::string home = home_folder();
  // A slash is added only when missing, so a home of "/" gives "/.cache", not "//.cache".
  if (home.empty() || home.back() != '/') home += '/';
  return home + relative;
}

}  // namespace

std::string home_folder() {
  if (auto home = absolute_env("HOME")) return *home;
  return password_home();
}

std::string config_home() {
  if (auto dir = absolute_env("XDG_CONFIG_HOME")) return *dir;
  return under_home(".config");
}

std::string data_home() {
  if (auto dir = absolute_env("XDG_DATA_HOME")) return *dir;
  return under_home(".local/share");
}

std::string cache_home() {
  if (auto dir = absolute_env("XDG_CACHE_HOME")) return *dir;
  return under_home(".cache");
}

std::optional<std::string> runtime_folder() { return absolute_env("XDG_RUNTIME_DIR"); }

}  // namespace brisvel
