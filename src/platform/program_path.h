#pragma once

#include <optional>
#include <string>

namespace brisvel {

// The running executable's absolute path, read from the kernel; works before
// any Qt application object exists. None when it cannot be read.
std::optional<std::string> current_program_path();

}  // namespace brisvel
