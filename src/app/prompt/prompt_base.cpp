/*
 * Keeps a prompt's input as code points and applies the typing, backspace and paste rules to it.
 * Text arrives as the UTF-16 Qt hands over and is converted on the way in, and input_utf8 converts
 * back for whoever shows or sends the input.
 */
#include "app/prompt/prompt_base.h"

#include <algorithm>

#include "i18n/tr.h"
#include "unicode/unicode.h"

namespace brisvel {

void PromptBase::type_text(std::u16string_view text) {
  bool typed = false;
  for (char32_t c : from_utf16(text)) {
    // The limit is checked per code point, so a burst that crosses it keeps only what fits: with
    // 199 typed, "ab" adds just "a". The error clears only if at least one character was added.
    if (is_control(c) || input.size() >= kPromptTypedLimit) continue;
    input += c;
    typed = true;
  }
  if (typed) error.reset();
}

void PromptBase::backspace() {
  if (!input.empty()) input.pop_back();
}

void PromptBase::paste(std::u16string_view clipboard) {
  std::u32string line = from_utf16(clipboard);
  // find_first_of gives npos when there is no line break, and min turns that into the full size,
  // so a paste of a single line is kept whole.
  line.resize(std::min(line.find_first_of(U"\r\n"), line.size()));
  if (line.find(U'\0') != std::u32string::npos) {
    // Only the password prompts are masked.
    if (masked) {
      error = std::string(tr("붙여 넣은 암호에 암호로 쓸 수 없는 문자(NUL)가 있어 붙여 넣지 않았습니다.",
                             "The pasted password contains a NUL character, which a password "
                             "cannot hold. Nothing was pasted."));
      return;
    }
    std::erase(line, U'\0');
  }
  // Room is measured against the paste limit, not the typed one. With 65530 code points in the
  // input, room is 6 and a longer paste is cut to 6. The min keeps room at zero rather than
  // letting the subtraction wrap.
  const size_t room = kPromptPasteLimit - std::min(input.size(), kPromptPasteLimit);
  if (line.size() > room) line.resize(room);
  if (line.empty()) return;
  input += line;
  error.reset();
}

std::string PromptBase::input_utf8() const { return to_utf8(input); }

}  // namespace brisvel
