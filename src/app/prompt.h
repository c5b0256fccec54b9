// The one-line prompt drawn over the window when a command needs a short
// answer. What every prompt shares lives in PromptBase; what a kind carries and
// what Enter does with it lives in that kind's type, in its feature's folder.
// Plain data: App owns at most one Prompt and at most one PendingOutput.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/features/annotate/note_prompt.h"
#include "app/features/bookmarks/bookmark_prompt.h"
#include "app/features/export/export_prompts.h"
#include "app/features/open/password_prompt.h"
#include "app/features/pages/page_prompts.h"
#include "app/features/passwords/protect_prompt.h"
#include "app/features/sign/sign_prompt.h"
#include "app/features/stamps/stamp_prompt.h"
#include "app/prompt/pending_output.h"
#include "app/prompt/prompt_base.h"
#include "app/prompt/tool_prompt.h"
#include "view/geometry.h"

namespace brisvel {

// The tool prompts first; each of them needs its document on Enter.
using PromptKind =
    std::variant<ExtractPrompt, DeletePrompt, RotatePrompt, SplitPrompt, InsertPrompt,
                 SaveImagesPrompt, SaveTextPrompt, ProtectPrompt, OpenPasswordPrompt, NotePrompt,
                 StampTextPrompt, BookmarkPrompt, SignPasswordPrompt>;

struct Prompt : PromptBase {
  PromptKind kind;
};

// For the kinds' own make_*_prompt functions: unmasked, no error.
Prompt make_prompt(PromptKind kind, DocId doc, std::string_view title, std::string_view hint,
                   std::u32string input = {});

using PromptOutcome = std::variant<PromptRefused, PromptClosed, PromptOutput, PromptPassword,
                                   PromptNoteText, PromptStampText, PromptBookmarkName>;

// Enter. A refusal becomes the prompt's error; everything else closes the
// prompt, and the caller carries out the outcome (PromptOutput: store it and
// run the output step). A tool prompt whose document went away closes.
PromptOutcome submit_prompt(Prompt& prompt, const std::optional<PromptDocument>& document);

// ---- where things sit (device pixels; s = the UI scale) ----
struct PromptLayout {
  RectD box, title, hint, field, text, bottom_line;
};
PromptLayout prompt_layout(double client_width, double client_height, double s);

// `text_width` measures text as the painter lays it out, trailing white space
// included. Long input is shifted left so its end and the caret stay in view.
struct PromptFieldView {
  double scroll = 0;   // how far the input is drawn left of the text start
  double caret_x = 0;  // from the text start, scroll applied
  size_t dots = 0;     // masked input: dots to draw
};
using TextWidth = std::function<double(std::u32string_view)>;
PromptFieldView prompt_field_view(const PromptBase& prompt, double text_width_available, double s,
                                  const TextWidth& text_width);

// The key help line, or the error when there is one.
std::string prompt_bottom_line(const PromptBase& prompt);

}  // namespace brisvel
