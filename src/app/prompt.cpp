#include "app/prompt.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <type_traits>
#include <utility>

#include "app/page_range.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

// The tool prompts read the page count and path of their document.
template <typename Kind>
concept NeedsDocument = requires(const Kind& kind, const PromptBase& prompt,
                                 const PromptDocument& document) {
  { kind.enter(prompt, document) } -> std::same_as<ToolPromptResult>;
};
// The note, stamp and bookmark prompts take the input trimmed, and close
// without effect when nothing is left.
template <typename Kind>
concept TakesTrimmedText = requires(const Kind& kind, DocId doc, std::string text) {
  kind.enter(doc, std::move(text));
};

// A kind that asks for its input twice (a new password) checks each entry
// before Enter builds anything, and keeps the prompt open between them.
template <typename Kind>
concept AsksTwice = requires(Kind& kind, PromptBase& prompt) {
  { kind.confirm(prompt) } -> std::same_as<std::optional<PromptRefused>>;
};

std::optional<PromptRefused> confirm(Prompt& prompt) {
  return std::visit(
      [&](auto& kind) -> std::optional<PromptRefused> {
        if constexpr (AsksTwice<std::decay_t<decltype(kind)>>)
          return kind.confirm(prompt);
        else
          return std::nullopt;
      },
      prompt.kind);
}

PromptOutcome enter(const Prompt& prompt, const std::optional<PromptDocument>& document) {
  return std::visit(
      [&](const auto& kind) -> PromptOutcome {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (NeedsDocument<Kind>) {
          if (!document) return PromptClosed{};
          return std::visit([](auto&& result) -> PromptOutcome { return std::move(result); },
                            kind.enter(prompt, *document));
        } else if constexpr (TakesTrimmedText<Kind>) {
          std::string text = to_utf8(trim_white_space(prompt.input));
          if (text.empty()) return PromptClosed{};
          return kind.enter(prompt.doc, std::move(text));
        } else {
          return kind.enter(prompt);
        }
      },
      prompt.kind);
}

}  // namespace

Prompt make_prompt(PromptKind kind, DocId doc, std::string_view title, std::string_view hint,
                   std::u32string input) {
  Prompt p;
  p.kind = std::move(kind);
  p.doc = doc;
  p.title = std::string(title);
  p.hint = std::string(hint);
  p.input = std::move(input);
  return p;
}

PromptOutcome submit_prompt(Prompt& prompt, const std::optional<PromptDocument>& document) {
  std::optional<PromptRefused> again = document ? confirm(prompt) : std::nullopt;
  PromptOutcome outcome = again ? PromptOutcome{std::move(*again)} : enter(prompt, document);
  if (const auto* refused = std::get_if<PromptRefused>(&outcome)) prompt.error = refused->message;
  return outcome;
}

// ---- layout ----------------------------------------------------------------------------

PromptLayout prompt_layout(double client_width, double client_height, double s) {
  const double w = std::max(0.0, std::min(460 * s, client_width - 40 * s));
  const double h = 190 * s;
  const double left = std::round((client_width - w) / 2);
  const double top = std::round((client_height - h) / 2);
  PromptLayout l;
  l.box = {left, top, w, h};
  l.title = {left + 24 * s, top + 18 * s, w - 48 * s, 30 * s};
  l.hint = {left + 24 * s, top + 52 * s, w - 48 * s, 22 * s};
  l.field = {left + 24 * s, top + 84 * s, w - 48 * s, 40 * s};
  l.text = {l.field.x + 14 * s, l.field.y, std::max(0.0, l.field.w - 28 * s), l.field.h};
  l.bottom_line = {left + 24 * s, top + 138 * s, w - 48 * s, 24 * s};
  return l;
}

PromptFieldView prompt_field_view(const PromptBase& prompt, double available, double s,
                                  const TextWidth& text_width) {
  PromptFieldView view;
  available = std::max(available, 0.0);
  if (prompt.masked) {
    // Dots all look alike, so the last ones that fit show the end as well as
    // scrolling would.
    const double pitch = 12 * s;
    const size_t fit = static_cast<size_t>(std::floor(available / pitch));
    view.dots = std::min(prompt.input.size(), fit);
    view.caret_x = pitch * static_cast<double>(view.dots);
    return view;
  }
  const double e = prompt.input.empty() ? 0.0 : text_width(prompt.input);
  view.scroll = std::max(0.0, e - available);
  view.caret_x = e - view.scroll;
  return view;
}

std::string prompt_bottom_line(const PromptBase& prompt) {
  if (prompt.error) return *prompt.error;
  return std::string(tr("Enter 확인 · Esc 취소", "Enter to continue · Esc to cancel"));
}

}  // namespace brisvel
