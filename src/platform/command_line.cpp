/*
 * Sorts the arguments after the program name into two flags and a list of absolute file paths.
 */
#include "platform/command_line.h"

#include "platform/paths.h"

namespace brisvel {

CommandLine parse_command_line(std::span<const std::string> args, std::string_view cwd) {
  CommandLine line;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Options must match exactly; "--new-window=1" or any unknown "--" argument is dropped.
    if (arg == kUnregisterOption) {
      line.unregister = true;
    } else if (arg == kNewWindowOption) {
      line.new_window = true;
    } else if (!arg.starts_with("--") && !arg.empty()) {
      line.files.push_back(make_absolute(arg, cwd));
    }
  }
  return line;
}

}  // namespace brisvel
