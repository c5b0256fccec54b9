// The page tools' prompts: extract, delete, rotate, split and insert. Each
// accepted one builds the engine job that makes a new file, its output path
// left for the save or folder dialog.
#pragma once

#include <cstdint>
#include <filesystem>

#include "app/prompt/tool_prompt.h"

namespace brisvel {

struct Prompt;  // app/prompt.h, which callers include

struct ExtractPrompt {
  ToolPromptResult enter(const PromptBase& prompt, const PromptDocument& document) const;
};
struct DeletePrompt {
  ToolPromptResult enter(const PromptBase& prompt, const PromptDocument& document) const;
};
struct RotatePrompt {
  int quarter_turns = 0;  // +1 right, -1 left, +2
  ToolPromptResult enter(const PromptBase& prompt, const PromptDocument& document) const;
};
struct SplitPrompt {
  ToolPromptResult enter(const PromptBase& prompt, const PromptDocument& document) const;
};
struct InsertPrompt {
  std::filesystem::path file;  // the PDF chosen before the prompt opened
  ToolPromptResult enter(const PromptBase& prompt, const PromptDocument& document) const;
};

// `current_page` is the tab's zero-based current page; Extract, Delete and
// Insert offer it (one-based) as the default.
Prompt make_extract_prompt(DocId doc, uint32_t current_page);
Prompt make_delete_prompt(DocId doc, uint32_t current_page);
Prompt make_rotate_prompt(DocId doc, int quarter_turns);
Prompt make_split_prompt(DocId doc);
Prompt make_insert_prompt(DocId doc, uint32_t current_page, std::filesystem::path file);

}  // namespace brisvel
