/*
 * Builds prompts, runs Enter through the prompt's kind, and computes the geometry that the painter
 * and the prompt share. That geometry is the dialog's rectangles plus, for the input field, the
 * scroll, the caret and the dot count. submit_prompt stores a refusal as the prompt's error, and
 * prompt_bottom_line then shows that error in place of the key help.
 */
#include "app/prompt.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/page_range.h"
#include "i18n/tr.h"

namespace brisvel {

std::string prompt_rules::trimmed_input(const PromptBase& prompt) {
  return to_utf8(trim_white_space(prompt.input));
}

Prompt prompt_of(std::unique_ptr<PromptKind> kind, DocId doc, std::string_view title,
                 std::string_view hint, std::u32string input) {
  Prompt p;
  p.kind = std::move(kind);
  p.doc = doc;
  p.title = std::string(title);
  p.hint = std::string(hint);
  p.input = std::move(input);
  return p;
}

PromptOutcome submit_prompt(Prompt& prompt, const std::optional<PromptDocument>& document) {
  // A prompt without a kind has nothing to run on Enter, so it simply closes.
  if (!prompt.kind) return PromptClosed{};
  PromptOutcome outcome = prompt.kind->enter(prompt, document);
  if (const auto* refused = std::get_if<PromptRefused>(&outcome)) prompt.error = refused->message;
  return outcome;
}

// ---- layout ----------------------------------------------------------------------------

PromptLayout prompt_layout(double client_width, double client_height, double s) {
  // The box is 460 s wide but keeps a 20 s margin on each side and never goes below zero; at s = 1
  // a 400-wide client gives a width of 360.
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
    // At s = 1 with 100 px available, the 12 px pitch fits 8 dots. A 10-character input then shows
    // 8 dots with the caret at 96.
    const size_t fit = static_cast<size_t>(std::floor(available / pitch));
    view.dots = std::min(prompt.input.size(), fit);
    view.caret_x = pitch * static_cast<double>(view.dots);
    return view;
  }
  const double e = prompt.input.empty() ? 0.0 : text_width(prompt.input);
  // Text 300 wide in 250 available scrolls by 50, putting the caret at 250, the field's right end.
  // Shorter text has no scroll, and the caret sits at its end.
  view.scroll = std::max(0.0, e - available);
  view.caret_x = e - view.scroll;
  return view;
}

std::string prompt_bottom_line(const PromptBase& prompt) {
  if (prompt.error) return *prompt.error;
  return std::string(tr("Enter 확인 · Esc 취소", "Enter to continue · Esc to cancel"));
}

}  // namespace brisvel
