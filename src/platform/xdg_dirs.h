// Where the per-user files live, by the XDG base-directory rules. Each lookup
// reads the environment afresh, so tests can point the folders at temporary
// directories before calling into the platform layer.
#pragma once

#include <optional>
#include <string>

namespace brisvel {

// $HOME, or the password database's entry when HOME is unset or relative.
std::string home_folder();

// $XDG_CONFIG_HOME, or ~/.config. A relative value is ignored, as the base-
// directory rules ask.
std::string config_home();

// $XDG_DATA_HOME, or ~/.local/share.
std::string data_home();

// $XDG_CACHE_HOME, or ~/.cache.
std::string cache_home();

// $XDG_RUNTIME_DIR when it is set and absolute; there is no fallback here
// because the callers each need a different one.
std::optional<std::string> runtime_folder();

}  // namespace brisvel
