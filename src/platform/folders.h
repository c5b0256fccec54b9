// Creating the folders brisvel writes into.
#pragma once

#include <sys/types.h>

#include <string>

namespace brisvel {

// Creates `path` and any missing parents with `mode` (the base-directory rules
// ask for 0700 on folders we create). True when it is a folder afterwards.
bool create_folders(const std::string& path, mode_t mode);

// Creates `path` (its parent must exist) with mode 0700, or accepts an existing
// one only if it is a real folder, not a symbolic link, and owned by
// `owner`; permissions for others are then taken away. Meant for folders in
// shared places such as /tmp, where someone else may have put something first.
bool ensure_private_folder(const std::string& path, uid_t owner);

}  // namespace brisvel
