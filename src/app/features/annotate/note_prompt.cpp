/*
 * Builds the note tool's prompt, and turns its entered text into a request carrying the document,
 * plus the page and display-point position kept from the click.
 */
#include "app/features/annotate/note_prompt.h"

#include <utility>

#include "app/prompt.h"
#include "i18n/tr.h"

namespace brisvel {

PromptNoteText NotePrompt::enter(DocId doc, std::string text) const {
  return PromptNoteText{doc, page, at, std::move(text)};
}

Prompt make_note_prompt(DocId doc, uint32_t page, PointF at) {
  return make_prompt(NotePrompt{page, at}, doc, tr("메모", "Note"),
                     tr("메모 내용을 적으세요", "Type the note"));
}

}  // namespace brisvel
