/*
 * Builds the masked password prompt for a document and turns its Enter into a PromptPassword
 * carrying the document and the typed text as UTF-8; after a failed attempt the prompt starts with
 * an error line showing.
 */
#include "app/features/open/password_prompt.h"

#include "app/prompt.h"
#include "i18n/tr.h"

namespace brisvel {

PromptPassword OpenPasswordPrompt::enter(const PromptBase& prompt) const {
  return PromptPassword{prompt.doc, prompt.input_utf8()};
}

Prompt make_password_prompt(DocId doc, std::string_view tab_title, bool password_tried) {
  Prompt p = make_prompt(OpenPasswordPrompt{}, doc, tr("암호 입력", "Enter password"), tab_title);
  p.masked = true;
  if (password_tried)
    p.error = std::string(tr("암호가 맞지 않습니다. 다시 입력하세요.",
                             "That password is not correct. Try again."));
  return p;
}

}  // namespace brisvel
