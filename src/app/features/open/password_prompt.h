// The prompt for the password of a document that would not open without one.
#pragma once

#include <string>
#include <string_view>

#include "app/prompt/prompt_base.h"

namespace brisvel {

struct Prompt;  // app/prompt.h, which callers include

// Enter: reopen the document with this password, exactly as typed.
struct PromptPassword {
  DocId doc = 0;
  std::string password;
};

struct OpenPasswordPrompt {
  PromptPassword enter(const PromptBase& prompt) const;
};

// After a wrong password the prompt opens with the error already showing.
Prompt make_password_prompt(DocId doc, std::string_view tab_title, bool password_tried);

}  // namespace brisvel
