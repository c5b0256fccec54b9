// A run of bytes: a file read whole, a document written to memory, a setting
// stored as bytes. Declared once so every library means the same type.
#pragma once

#include <cstdint>
#include <vector>

namespace brisvel {

using Bytes = std::vector<std::uint8_t>;

}  // namespace brisvel
