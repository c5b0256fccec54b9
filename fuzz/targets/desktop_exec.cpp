// The Exec= line of the desktop entry: any program path either cannot be
// carried or comes back out of the written file as exactly that path and
// "%f", undone the way a desktop reads the line.
#include "platform/desktop_exec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"

namespace {

// The file format's escapes: \s \n \t \r \\.
std::string unescape_value(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\', out += value[i];
    }
  }
  return out;
}

// The command line's arguments: quoted ones with \" \` \$ \\ inside, %% for %.
std::optional<std::vector<std::string>> split_arguments(std::string_view line) {
  std::vector<std::string> arguments;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::string argument;
    if (line[i] == '"') {
      for (++i;; ++i) {
        if (i == line.size()) return std::nullopt;  // never closed
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size()) {
          const char next = line[i + 1];
          if (next != '"' && next != '`' && next != '$' && next != '\\') return std::nullopt;
          argument += next;
          ++i;
        } else if (line[i] == '%') {
          if (i + 1 == line.size() || line[i + 1] != '%') return std::nullopt;
          argument += '%';
          ++i;
        } else {
          argument += line[i];
        }
      }
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ') argument += line[i++];
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The same bytes as a file some other program left in the folder.
  if (const auto found = brisvel::desktop_exec_of(input))
    FUZZ_CHECK(found->find('\n') == std::string::npos);

  const auto value = brisvel::desktop_exec_value(input);
  if (!value) return 0;
  const std::string file = brisvel::desktop_entry_text(*value, "comment");
  FUZZ_CHECK(brisvel::desktop_exec_of(file) == value);
  const auto arguments = split_arguments(unescape_value(*value));
  FUZZ_CHECK(arguments.has_value());
  FUZZ_CHECK(arguments->size() == 2);
  FUZZ_CHECK((*arguments)[0] == input);
  FUZZ_CHECK((*arguments)[1] == "%f");
  return 0;
}
