// The prompt for the password a protected copy will ask for.
#pragma once

#include "app/prompt/tool_prompt.h"

namespace brisvel {

struct Prompt;  // app/prompt.h, which callers include

struct ProtectPrompt {
  ToolPromptResult enter(const PromptBase& prompt, const PromptDocument& document) const;
};

Prompt make_protect_prompt(DocId doc);

}  // namespace brisvel
