#include "files/read_file.h"

#include <fstream>

namespace brisvel::files {

std::optional<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path,
                                                    uint64_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes;
  char chunk[64 * 1024];
  // Read in pieces rather than by the size the file claims: a special file
  // claims none, and the limit must hold whatever it gives.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    const auto got = static_cast<size_t>(in.gcount());
    if (bytes.size() + got > max_bytes) return std::nullopt;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace brisvel::files
