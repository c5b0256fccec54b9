/*
 * Builds the add and rename prompts for a bookmark's name. Entering text yields one request, whose
 * row tells a rename (set) from an add (empty).
 */
#include "app/features/bookmarks/bookmark_prompt.h"

#include <utility>

#include "app/prompt.h"
#include "i18n/tr.h"
#include "unicode/unicode.h"

namespace brisvel {

PromptBookmarkName BookmarkPrompt::enter(DocId doc, std::string name) const {
  return PromptBookmarkName{doc, row, std::move(name)};
}

Prompt make_add_bookmark_prompt(DocId doc, uint32_t current_page) {
  // The suggested name is the one-based page number, so current_page 4 offers page 5. Widening to
  // 64 bits keeps the largest uint32_t from wrapping to 0.
  return make_prompt(
      BookmarkPrompt{}, doc, tr("책갈피 추가", "Add bookmark"), tr("책갈피 이름", "Bookmark name"),
      from_utf8(fill(tr("{}쪽", "Page {}"), std::to_string(uint64_t{current_page} + 1))));
}

Prompt make_rename_bookmark_prompt(DocId doc, uint32_t row, std::string_view title) {
  return make_prompt(BookmarkPrompt{row}, doc, tr("책갈피 이름 바꾸기", "Rename bookmark"),
                     tr("책갈피 이름", "Bookmark name"), from_utf8(title));
}

}  // namespace brisvel
