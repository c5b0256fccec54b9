#include "app/features/passwords/protect_prompt.h"

#include "app/page_range.h"
#include "app/prompt.h"
#include "i18n/tr.h"

namespace brisvel {

ToolPromptResult ProtectPrompt::enter(const PromptBase& p, const PromptDocument& d) const {
  // Leading and trailing spaces are part of the password; only a password of
  // nothing but spaces is refused.
  if (trim_white_space(p.input).empty())
    return PromptRefused{std::string(tr("암호를 적어 주세요", "Type a password"))};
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

}  // namespace brisvel
