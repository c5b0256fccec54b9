// A whole file read into memory, refused past a size so that a huge or
// endless file (a device, a pipe) cannot take the memory first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace brisvel::files {

// Absent when the file cannot be opened or read, or holds more than
// `max_bytes`.
std::optional<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path,
                                                    uint64_t max_bytes = UINT64_MAX);

}  // namespace brisvel::files
