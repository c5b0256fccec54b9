/*
 * Finds the files the start screen lists. gather_start_files keeps the recent paths that are still
 * regular files (network paths are kept unchecked). Then, unless the first survivor is a network
 * path or has no parent distinct from itself, it lists that parent folder's PDFs through
 * folder_pdfs, skipping the recent ones. folder_pdfs filters directory entries by name and file
 * type, then orders them newest first.
 */
#include "platform/folder_pdfs.h"

#include <algorithm>
#include <system_error>

namespace brisvel {
namespace fs = std::filesystem;

bool is_network_path(std::string_view path) { return path.starts_with("//"); }

bool has_pdf_extension(std::string_view file_name) {
  const size_t dot = file_name.rfind('.');
  // dot == 0 rejects a name that is only an extension, such as ".pdf"; a trailing dot leaves an
  // empty extension that the size check below refuses.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view extension = file_name.substr(dot + 1);
  if (extension.size() != 3) return false;
  constexpr std::string_view kPdf = "pdf";
  for (size_t i = 0; i < 3; ++i) {
    char c = extension[i];
    // Only ASCII A-Z is lowered, so "PdF" matches; every other byte is compared as it is.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPdf[i]) return false;
  }
  return true;
}

std::vector<fs::path> folder_pdfs(const fs::path& folder, std::span<const fs::path> skip,
                                  size_t limit) {
  struct Found {
    fs::path path;
    fs::file_time_type modified;
  };
  std::vector<Found> found;
  std::error_code error;
  // Errors go to `error` rather than exceptions: a missing or unreadable folder ends the loop at
  // once and yields an empty list.
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    if (!has_pdf_extension(entry.path().filename().native())) continue;
    std::error_code entry_error;
    // Not following links: a link is left out whatever it points at.
    if (!entry.is_regular_file(entry_error) || entry_error) continue;
    if (entry.is_symlink(entry_error) || entry_error) continue;
    // Compares whole paths lexically; entry paths are `folder` joined with the name, so a skip
    // path spelled another way (with "..", say) does not match.
    if (std::find(skip.begin(), skip.end(), entry.path()) != skip.end()) continue;
    const fs::file_time_type modified = entry.last_write_time(entry_error);
    // A file whose time cannot be read is dropped rather than sorted with a made-up time.
    if (entry_error) continue;
    found.push_back({entry.path(), modified});
  }
  // Ties on time fall back to path order, so the result does not depend on the order the directory
  // lists its entries.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.path < b.path;
  });
  if (found.size() > limit) found.resize(limit);
  std::vector<fs::path> paths;
  paths.reserve(found.size());
  for (Found& f : found) paths.push_back(std::move(f.path));
  return paths;
}

StartFiles gather_start_files(std::span<const std::string> recent_paths) {
  StartFiles files;
  for (const std::string& path : recent_paths) {
    // A recent file replaced by a pipe or a device is gone as far as the
    // previews are concerned: asking the engine for one would block it.
    std::error_code error;
    if (is_network_path(path) || fs::is_regular_file(path, error))
      files.recent.emplace_back(path);
  }
  if (files.recent.empty()) return files;
  const fs::path& first = files.recent.front();
  // parent_path() == first catches a root such as "/", whose parent is itself.
  if (is_network_path(first.native()) || !first.has_parent_path() ||
      first.parent_path() == first)
    return files;
  files.folder = first.parent_path();
  // Passing files.recent as `skip` keeps a recent document from appearing twice.
  files.in_folder = folder_pdfs(*files.folder, files.recent);
  return files;
}

}  // namespace brisvel
