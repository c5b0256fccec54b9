// The prompt for the password a protected copy will ask for. The password is
// masked while typed, so it is asked for twice: a slip of the finger would
// otherwise lock the user out of their own copy.
#pragma once

#include <optional>
#include <string>

#include "app/prompt/tool_prompt.h"
#include "protocol/permissions.h"

namespace brisvel {

struct Prompt;  // app/prompt.h, which callers include

struct ProtectPrompt {
  // The first entry while the second is typed; empty before.
  std::u32string first_entry;

  // Enter before the job is built: keeps the prompt open, with the reason,
  // after the first entry and after a refused or mismatched one; nothing once
  // the second entry matches the first.
  std::optional<PromptRefused> confirm(PromptBase& prompt);
  ToolPromptResult enter(const PromptBase& prompt, const PromptDocument& document) const;
};

Prompt make_protect_prompt(DocId doc);

// "Remove the password…": the output step for a copy without the password,
// or the refusal when the document's permissions forbid it.
ToolPromptResult remove_password_output(DocId doc, const PromptDocument& document,
                                        Permissions permissions);

}  // namespace brisvel
