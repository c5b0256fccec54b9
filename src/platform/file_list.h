// The two stored lists of documents, "Recent" and "Session": a JSON array of
// {"page": N, "path": "..."}, written compactly, read leniently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisvel {

class SettingsStore;

struct FileEntry {
  std::string path;         // absolute, as the tab knows it
  std::uint32_t page = 0;   // 0-based page shown
  friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

inline constexpr std::size_t kRecentLimit = 30;

// Larger stored text is treated as damaged rather than parsed.
inline constexpr std::size_t kMaxFileListText = 16 * 1024 * 1024;

// `[{"page":3,"path":"/a.pdf"}]`: no spaces, "page" first. A path that is not
// valid UTF-8 cannot be JSON text; its bad bytes become U+FFFD, so the entry
// keeps its place but will not be found on disk again.
std::string encode_file_list(std::span<const FileEntry> entries);

// Anything but an array gives an empty list; an element that is not an object
// or lacks a string "path" is skipped; a "page" that is missing or is not a
// whole number from 0 to 2^32-1 counts as 0.
std::vector<FileEntry> decode_file_list(std::string_view text);

// Puts `entry` at the front, dropping other entries with exactly the same path
// (file names are case-sensitive), and keeps the first kRecentLimit.
void record_recent(std::vector<FileEntry>& recent, FileEntry entry);

std::vector<FileEntry> read_file_list(const SettingsStore& store, std::string_view name);
void write_file_list(SettingsStore& store, std::string_view name,
                     std::span<const FileEntry> entries);

}  // namespace brisvel
