// The one-line prompt drawn over the window when a command needs a short
// answer. What every prompt shares lives in PromptBase; what a kind carries and
// what Enter does with it lives in that kind's type, in its feature's folder,
// behind PromptKind. App owns at most one Prompt and knows none of the kinds.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/prompt/pending_output.h"
#include "app/prompt/prompt_base.h"
#include "app/prompt/prompt_kind.h"
#include "app/prompt/tool_prompt.h"
#include "view/geometry.h"

namespace brisvel {

struct Prompt : PromptBase {
  Prompt() = default;
  Prompt(const Prompt& other)
      : PromptBase(other), kind(other.kind ? other.kind->clone() : nullptr) {}
  Prompt& operator=(const Prompt& other) {
    if (this != &other) *this = Prompt(other);
    return *this;
  }
  Prompt(Prompt&&) noexcept = default;
  Prompt& operator=(Prompt&&) noexcept = default;
  ~Prompt() = default;

  std::unique_ptr<PromptKind> kind;

  // The kind's own struct when it is a Kind; null otherwise.
  template <typename Kind>
  const Kind* kind_as() const {
    const auto* held = dynamic_cast<const PromptKindOf<Kind>*>(kind.get());
    return held ? &held->kind() : nullptr;
  }
};

// A prompt holding `kind`: unmasked, no error.
Prompt prompt_of(std::unique_ptr<PromptKind> kind, DocId doc, std::string_view title,
                 std::string_view hint, std::u32string input);

// For the kinds' own make_*_prompt functions.
template <typename Kind>
Prompt make_prompt(Kind kind, DocId doc, std::string_view title, std::string_view hint,
                   std::u32string input = {}) {
  return prompt_of(std::make_unique<PromptKindOf<Kind>>(std::move(kind)), doc, title, hint,
                   std::move(input));
}

// Enter. A refusal becomes the prompt's error; everything else closes the
// prompt, and the caller hands an answer to its taker (an output step: store
// it and run it). A tool prompt whose document went away closes.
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
