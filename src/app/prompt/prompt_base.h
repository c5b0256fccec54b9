// What every prompt has, whatever it asks for: its texts, the input with the
// typing rules, the error, and the document it belongs to. Each kind adds its
// own data and Enter rule in its feature's folder; app/prompt.h joins them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/types.h"
// The input is code points; whoever shows or sends it converts it.
#include "unicode/unicode.h"

namespace brisvel {

// Typing stops here; a paste may go beyond it, up to the paste limit, which
// keeps one pasted line from making every repaint slow.
inline constexpr size_t kPromptTypedLimit = 200;
inline constexpr size_t kPromptPasteLimit = 65536;

struct PromptBase {
  std::string title, hint;  // already in the UI language
  std::u32string input;
  std::optional<std::string> error;  // shown in place of the key help
  bool masked = false;               // drawn as dots: the password prompts
  DocId doc = 0;

  // Keyboard and input-method text, UTF-16 as Qt hands it over: surrogate
  // pairs are joined, lone halves and control characters dropped, and nothing
  // is added beyond the typed limit. Clears the error when something is typed.
  void type_text(std::u16string_view text);
  void backspace();  // the last character; the error stays
  // Appends the first line of the clipboard text. A password containing NUL is
  // refused with a message instead, since it could not be what the user meant.
  void paste(std::u16string_view clipboard);
  std::string input_utf8() const;
};

// The prompt's document as it is when Enter is pressed, looked up again by
// DocId: the tab may have changed or closed while the prompt was open.
struct PromptDocument {
  uint32_t page_count = 0;
  std::filesystem::path path;
};

// The prompt stays, with its input and this message as its error.
struct PromptRefused {
  std::string message;
};
// The prompt closes and nothing else happens.
struct PromptClosed {};

}  // namespace brisvel
