#include "platform/program_path.h"

#include <unistd.h>

#include <vector>

namespace brisvel {

// readlink does not terminate the buffer, and a result that fills it may be cut short. So the
// buffer doubles from 4096 until the link fits, giving up at 1 MiB.
std::optional<std::string> current_program_path() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    if (buffer.size() >= (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace brisvel
