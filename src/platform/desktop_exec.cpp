/*
 * Turns a program path into a quoted, escaped Exec= value and the full entry text, and reads the
 * Exec= value back from an existing file so the two can be compared as plain strings.
 * desktop_exec_value quotes once for the command line, then escape_desktop_value escapes once more
 * for the file format; desktop_exec_of returns the value still in that escaped form, the same form
 * desktop_exec_value produces.
 */
#include "platform/desktop_exec.h"

#include "unicode/unicode.h"

namespace brisvel {
namespace {

// C0 and C1 control characters and DEL; `text` is valid UTF-8.
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Bytes below 0x20 include newline and tab; in UTF-8 only C2 followed by 80 to 9F encodes a C1
    // control, since other lead and continuation bytes are 0x80 or higher.
    if (byte < 0x20 || byte == 0x7F) return true;
    // U+0080..U+009F are encoded as C2 80..C2 9F.
    if (byte == 0xC2 && i + 1 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return true;
    }
  }
  return false;
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::optional<std::string> desktop_exec_value(std::string_view program_path) {
  // A relative or empty path is rejected.
  if (program_path.empty() || program_path.front() != '/') return std::nullopt;
  if (!is_valid_utf8(program_path) || has_control_character(program_path)) {
    return std::nullopt;
  }
  std::string quoted = "\"";
  for (char c : program_path) {
    // The path /a$b%c becomes "/a\$b%%c" here and "/a\\$b%%c" %f in the file, once
    // escape_desktop_value doubles the backslash.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The value begins with a quote, so the leading-space \s rule never applies to it.
  return escape_desktop_value(quoted) + " %f";
}

std::string escape_desktop_value(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // Only a space at index 0 becomes \s; inner spaces stay literal.
      case ' ': out += i == 0 ? "\\s" : " "; break;
      default: out += c;
    }
  }
  return out;
}

std::string desktop_entry_text(std::string_view exec_value, std::string_view comment) {
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=brisvel\n";
  // Only the comment is escaped here; exec_value is inserted as given, already in file form.
  text += "Comment=" + escape_desktop_value(comment) + "\n";
  text += "Exec=";
  text += exec_value;
  text +=
      "\n"
      "MimeType=application/pdf;\n"
      "Terminal=false\n"
      "Categories=Office;Viewer;\n";
  return text;
}

std::optional<std::string> desktop_exec_of(std::string_view file_text) {
  bool in_main_group = false;
  while (!file_text.empty()) {
    std::size_t end = file_text.find('\n');
    if (end == std::string_view::npos) end = file_text.size();
    const std::string_view line = file_text.substr(0, end);
    // A last line without a newline takes the rest of the text.
    file_text.remove_prefix(end == file_text.size() ? end : end + 1);
    if (line.starts_with('[')) {
      // Any group header ends the previous group; only [Desktop Entry], after trimming, turns
      // matching on, so Exec= lines in other groups are ignored.
      in_main_group = trim_spaces(line) == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group || line.starts_with('#')) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // The key is trimmed of spaces and tabs, so "Exec =" matches, but "Exec[de]" does not.
    if (trim_spaces(line.substr(0, equals)) != "Exec") continue;
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    // The first matching line wins; only leading spaces and one trailing carriage return are
    // removed from its value.
    return std::string(value);
  }
  // No Exec= line in the main group gives nullopt, which never equals a computed value.
  return std::nullopt;
}

}  // namespace brisvel
