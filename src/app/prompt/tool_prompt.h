// What the tool prompts share: page lists read as they read them, the range
// message, and the output step an accepted one leaves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/prompt/pending_output.h"
#include "app/prompt/prompt_base.h"

namespace brisvel {

struct PromptOutput {
  PendingOutput output;
};
// What Enter on a tool prompt gives.
using ToolPromptResult = std::variant<PromptRefused, PromptOutput>;

// "Check the page range (e.g. 1-3, 5)", translated.
PromptRefused page_range_refusal();

// The page list as written; nothing for invalid input, and for an empty one,
// which these prompts do not take as every page.
std::optional<std::vector<uint32_t>> listed_pages(std::u32string_view input, uint32_t page_count);
// The same, but an empty input is every page, ascending.
std::optional<std::vector<uint32_t>> listed_pages_or_all(std::u32string_view input,
                                                         uint32_t page_count);

// The one-based page number a prompt offers for a zero-based page.
std::u32string page_number_text(uint32_t zero_based);

// A PDF next to the document, its name marked with the (translated) suffix.
PromptOutput pdf_copy_output(DocId doc, const PromptDocument& document, std::string_view suffix,
                             ToolJob job);
// A folder, the document's own offered.
PromptOutput folder_output(DocId doc, const PromptDocument& document, ToolJob job);

}  // namespace brisvel
