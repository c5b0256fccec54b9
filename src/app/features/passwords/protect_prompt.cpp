#include "app/features/passwords/protect_prompt.h"

#include <algorithm>

#include "app/page_range.h"
#include "app/prompt.h"
#include "engine/diagnostics.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

PromptRefused type_a_password() {
  return PromptRefused{std::string(tr("암호를 적어 주세요", "Type a password"))};
}

// Overwrites the characters before they are let go; best effort, as the
// strings the text passed through on its way here are out of reach.
void wipe(std::u32string& text) {
  volatile char32_t* data = text.data();
  for (size_t i = 0; i < text.size(); ++i) data[i] = 0;
  text.clear();
}

}  // namespace

std::optional<PromptRefused> ProtectPrompt::confirm(PromptBase& p) {
  // Leading and trailing spaces are part of the password; only a password of
  // nothing but spaces is refused.
  if (trim_white_space(p.input).empty()) return type_a_password();
  // Typing drops control characters, but a paste keeps them: a tab in the
  // password would be invisible behind the dots.
  if (std::any_of(p.input.begin(), p.input.end(), is_control)) {
    wipe(p.input);
    wipe(first_entry);
    return PromptRefused{std::string(tr("암호에는 탭 같은 제어 문자를 쓸 수 없습니다",
                                        "A password cannot contain control characters such as "
                                        "tabs"))};
  }
  if (first_entry.empty()) {
    first_entry = p.input;
    wipe(p.input);
    return PromptRefused{std::string(tr("확인을 위해 같은 암호를 한 번 더 적어 주세요",
                                        "Type the same password again to confirm"))};
  }
  const bool same = p.input == first_entry;
  wipe(first_entry);
  if (same) return std::nullopt;
  wipe(p.input);
  return PromptRefused{std::string(tr("두 암호가 다릅니다. 암호를 처음부터 다시 적어 주세요.",
                                      "The two passwords differ. Type the password again."))};
}

ToolPromptResult ProtectPrompt::enter(const PromptBase& p, const PromptDocument& d) const {
  if (trim_white_space(p.input).empty()) return type_a_password();
  return pdf_copy_output(p.doc, d, tr("암호", "protected"), AddPassword{p.doc, p.input_utf8(), {}});
}

Prompt make_protect_prompt(DocId doc) {
  Prompt p = make_prompt(ProtectPrompt{}, doc, tr("암호 걸기", "Add a password"),
                         tr("열 때 물을 암호. 암호를 건 사본을 새로 만듭니다.",
                            "Password to ask for when opening. A protected copy is made."));
  // A new password is as secret as an old one.
  p.masked = true;
  return p;
}

ToolPromptResult remove_password_output(DocId doc, const PromptDocument& document,
                                        Permissions permissions) {
  if (!may_change_password(permissions))
    return PromptRefused{restricted_by_password().message};
  return pdf_copy_output(doc, document, tr("암호 없음", "no password"), RemovePassword{doc, {}});
}

}  // namespace brisvel
