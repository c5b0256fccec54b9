#include "platform/atomic_file.h"

#include <filesystem>

#include "files/atomic_write.h"

namespace brisvel {

bool write_file_atomically(const std::string& path, std::string_view content, mode_t mode) {
  try {
    const std::filesystem::path target(path);
    // Appended, not concatenated: GCC 12 at -O2 warns wrongly on "." + string.
    std::string hidden = ".";
    hidden += target.filename().string();
    const files::AtomicWrite how{target, {std::move(hidden), ".tmp"}, mode, false};
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    return !files::write_atomically(how, [&](int fd) { return files::write_all(fd, bytes); });
  } catch (...) {
    return false;  // no memory for the path: nothing was written
  }
}

}  // namespace brisvel
