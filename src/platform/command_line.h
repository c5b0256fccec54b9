// What the command line asks for. The first argument is the program itself.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisvel {

struct CommandLine {
  bool unregister = false;  // "--unregister" anywhere
  bool new_window = false;  // "--new-window" anywhere
  // Every argument not starting with "--", in the order given, made absolute
  // against `cwd`: a path handed to an instance started elsewhere must not be
  // resolved in that instance's working folder.
  std::vector<std::string> files;
};

inline constexpr std::string_view kUnregisterOption = "--unregister";
inline constexpr std::string_view kNewWindowOption = "--new-window";

// Arguments starting with "--" are options and never files; unknown ones are
// ignored, and so is an empty argument, which names no file.
CommandLine parse_command_line(std::span<const std::string> args, std::string_view cwd);

}  // namespace brisvel
