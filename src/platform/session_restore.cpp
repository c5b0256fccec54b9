/*
 * Decides which saved documents to reopen by filtering the entries through an availability check.
 * Files under the runtime folder's gvfs mounts count as present without being looked at.
 */
#include "platform/session_restore.h"

#include <sys/stat.h>

#include "platform/paths.h"
#include "platform/xdg_dirs.h"

namespace brisvel {

SessionPlan plan_session_restore(std::span<const FileEntry> entries, std::uint32_t active_index,
                                 const std::function<bool(const std::string&)>& available) {
  SessionPlan plan;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!available(entries[i].path)) continue;
    plan.open.push_back(entries[i]);
    // active_index is compared with the original position. So when the active entry is skipped,
    // activate stays unset until the fallback below picks the first kept entry.
    if (i == active_index) plan.activate = entries[i].path;
  }
  if (!plan.activate && !plan.open.empty()) plan.activate = plan.open.front().path;
  return plan;
}

bool on_network_mount(std::string_view path, std::optional<std::string_view> runtime_folder) {
  if (!runtime_folder || runtime_folder->empty() || path.empty() || path.front() != '/') {
    return false;
  }
  std::string mounts = lexically_normal(*runtime_folder);
  // Example: a runtime folder of "/run/user/1000" gives the prefix "/run/user/1000/gvfs/"; a path
  // counts only if it starts with that prefix and is longer than it.
  if (mounts.back() != '/') mounts += '/';
  mounts += "gvfs/";
  // Normalised first, so "/run/user/1/gvfs/../x" is not taken for a mount.
  const std::string normal = lexically_normal(path);
  return normal.size() > mounts.size() && normal.starts_with(mounts);
}

bool document_available(const std::string& path) {
  const std::optional<std::string> runtime = runtime_folder();
  if (on_network_mount(path, runtime ? std::optional<std::string_view>(*runtime) : std::nullopt)) {
    return true;
  }
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace brisvel
