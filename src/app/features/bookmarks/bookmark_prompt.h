// The side panel's prompt for a bookmark's name, new or renamed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/prompt/prompt_base.h"

namespace brisvel {

struct Prompt;  // app/prompt.h, which callers include

// Enter with some text: add the bookmark, or rename the row.
struct PromptBookmarkName {
  DocId doc = 0;
  std::optional<uint32_t> row;
  std::string name;
};

struct BookmarkPrompt {
  std::optional<uint32_t> row;  // the row renamed; none adds one
  PromptBookmarkName enter(DocId doc, std::string name) const;
};

Prompt make_add_bookmark_prompt(DocId doc, uint32_t current_page);
Prompt make_rename_bookmark_prompt(DocId doc, uint32_t row, std::string_view title);

}  // namespace brisvel
