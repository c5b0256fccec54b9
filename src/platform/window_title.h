#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisvel {

// "brisvel" without an active tab; otherwise its file name, "*" when it has
// unsaved changes, then " - brisvel".
std::string window_title(std::optional<std::string_view> file_name, bool changed);

}  // namespace brisvel
