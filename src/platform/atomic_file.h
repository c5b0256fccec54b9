#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace brisvel {

// Replaces the file at `path` with `content` so that readers see the old file
// or the new one, never a part: a fresh temporary file in the same folder
// (created exclusively, never through a link), flushed to disk, then renamed
// over `path`. False, with nothing left behind, when any step fails.
bool write_file_atomically(const std::string& path, std::string_view content, mode_t mode);

}  // namespace brisvel
