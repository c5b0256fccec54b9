// The text of the desktop entry that offers brisvel for PDF files, and the
// quoting of its Exec= line. The entry is the per-user file association: it
// lists the type but never makes brisvel the default (mimeapps.list is the
// user's).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisvel {

// The Exec= value for the program at `program_path`, as it is written in the
// file: the path quoted as one argument, then " %f". Inside the quotes `"`,
// `` ` ``, `$` and `\` get a backslash and `%` is doubled; then every `\` is
// doubled again, because the file format unescapes values before the command
// is split. None when the path cannot be carried: not absolute, not valid
// UTF-8, or holding a control character (a newline would end the line).
std::optional<std::string> desktop_exec_value(std::string_view program_path);

// A value escaped for the file format: `\` doubled, line breaks and tabs as
// \n, \r, \t, a leading space as \s.
std::string escape_desktop_value(std::string_view text);

// The whole entry, given the Exec= value and the one-line description.
std::string desktop_entry_text(std::string_view exec_value, std::string_view comment);

// The raw Exec= value of the [Desktop Entry] group of an existing file.
std::optional<std::string> desktop_exec_of(std::string_view file_text);

}  // namespace brisvel
