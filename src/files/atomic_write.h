// Putting a file in place so that readers see the old file or the new one,
// never a part: a temporary file beside the target (created exclusively, never
// through a link), filled, flushed to disk and renamed over the target in one
// step. Settings, the desktop entry and every document the engine saves go
// through this one routine. No Qt here: the engine links it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace brisvel::files {

// The temporary file is "<stem><suffix>" in the target's folder, so the rename
// stays on one file system. When that name is taken or too long, a random tag
// goes between the two: "<stem>.3f9a2c1b<suffix>", the stem shortened (never
// inside a UTF-8 sequence) so the name fits.
struct TemporaryName {
  std::string stem;
  std::string suffix;
};

struct AtomicWrite {
  std::filesystem::path target;
  TemporaryName temporary;
  // Permission bits of a new file, before the umask.
  mode_t mode = 0644;
  // A replaced regular file passes its permission bits on, so replacing a
  // private file does not make its content readable by others.
  bool keep_replaced_mode = false;
};

// The step that failed, and errno at that point (0 when the system said nothing).
enum class WriteStage { Name, Create, KeepMode, Fill, Flush, Rename };
struct WriteFailure {
  WriteStage stage = WriteStage::Create;
  int error = 0;
  friend bool operator==(const WriteFailure&, const WriteFailure&) = default;
};
// "create", "rename", ... for a diagnostic line.
const char* stage_name(WriteStage stage);

// `fill` writes the content into the open temporary file and says whether it
// succeeded. On every failure the temporary file is removed (and only a file
// this call created) and an existing target is left as it was.
std::optional<WriteFailure> write_atomically(const AtomicWrite& how,
                                             const std::function<bool(int fd)>& fill);

// The first temporary name tried for `target`.
std::filesystem::path temporary_path(const std::filesystem::path& target,
                                     const TemporaryName& name);

// Writes all of `data` to `fd`, retrying after EINTR; false (errno set) when
// the system refuses.
bool write_all(int fd, std::span<const uint8_t> data);

}  // namespace brisvel::files
