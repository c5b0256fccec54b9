// The note tool's prompt: the text of a note placed where the page was clicked.
#pragma once

#include <cstdint>
#include <string>

#include "app/prompt/prompt_base.h"

namespace brisvel {

struct Prompt;  // app/prompt.h, which callers include

// Enter with some text: add a note with it.
struct PromptNoteText {
  DocId doc = 0;
  uint32_t page = 0;
  PointF at;
  std::string text;
};

struct NotePrompt {
  uint32_t page = 0;
  PointF at;  // display points
  PromptNoteText enter(DocId doc, std::string text) const;
};

Prompt make_note_prompt(DocId doc, uint32_t page, PointF at);

}  // namespace brisvel
