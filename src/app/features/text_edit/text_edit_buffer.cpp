/*
 * The UI side of a live text edit. Free helpers normalise pasted text and find the caret stop
 * nearest a point, and TextEditBuffer keeps the text as UTF-32, the caret as an index into it, the
 * style, and undo and redo stacks of snapshots. Nothing can be edited until apply_state accepts
 * the engine's first state for this session; that state loads the text and places the caret at the
 * stop nearest the click. Each change pushes a snapshot, edits, then queues a TextEditInput
 * carrying the whole text and style in outbox, while later states only refresh the stops, the font
 * list and the fallback flag. key maps key presses onto these edits and reports when the edit
 * should end.
 */
#include "app/features/text_edit/text_edit_buffer.h"

#include <algorithm>
#include <limits>

#include "app/key_decoder.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

// A stop's position for distance is the midpoint of its caret segment.
double mid_x(const CaretStop& s) { return (s.bottom_x + s.top_x) / 2.0; }
double mid_y(const CaretStop& s) { return (s.bottom_y + s.top_y) / 2.0; }

}  // namespace

std::u32string normalise_paste(std::u16string_view clipboard) {
  // Malformed UTF-16 is dropped rather than replaced.
  const std::u32string raw = from_utf16(clipboard, Malformed::Drop);
  std::u32string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    // A CR becomes a newline and an LF right after it is skipped, so "a\r\nb" and "a\rb" both give
    // "a\nb".
    if (raw[i] == U'\r') {
      text += U'\n';
      if (i + 1 < raw.size() && raw[i + 1] == U'\n') ++i;
    } else {
      text += raw[i];
    }
  }
  return text;
}

std::optional<size_t> nearest_stop(std::span<const CaretStop> stops, double x, double y,
                                   double y_weight) {
  std::optional<size_t> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < stops.size(); ++i) {
    const double dx = mid_x(stops[i]) - x, dy = (mid_y(stops[i]) - y) * y_weight;
    // Squared distance is enough for comparing. The strict < keeps the earliest stop on ties, and
    // with y_weight 3 a stop 2 units off vertically counts as 6.
    const double distance = dx * dx + dy * dy;
    if (distance < best_distance) best = i, best_distance = distance;
  }
  return best;
}

bool TextEditBuffer::apply_state(const TextEditState& state) {
  // A state from another session is refused, so a late reply for an earlier edit can't touch this
  // one.
  if (state.session != session_) return false;
  // Only the first accepted state sets the text, font, size and colour; later states would
  // otherwise replace local typing.
  if (!ready_) {
    ready_ = true;
    text_ = from_utf8(state.text);
    font_name_ = state.font_name;
    size_ = state.size;
    color_ = state.color;
    caret_ = 0;
    // With fewer than two stops the caret stays at 0. The result is capped at the text length in
    // case there are more stops than positions.
    if (state.stops.size() >= 2)
      caret_ = std::min(nearest_stop(state.stops, click_.x, click_.y).value_or(0), text_.size());
  }
  // The stops, font names and fallback flag follow every state.
  stops_ = state.stops;
  font_names_ = state.font_names;
  fallback_ = state.fallback;
  return true;
}

EditSnapshot TextEditBuffer::current() const {
  return {text_, caret_, font_name_, size_, color_};
}

void TextEditBuffer::restore(EditSnapshot snapshot) {
  text_ = std::move(snapshot.text);
  // The cap keeps a restored caret from pointing past the end of the text.
  caret_ = std::min(snapshot.caret, text_.size());
  font_name_ = std::move(snapshot.font_name);
  size_ = snapshot.size;
  color_ = snapshot.color;
}

void TextEditBuffer::push_snapshot(bool coalesce) {
  // Consecutive single-character typing pushes one snapshot at the first character only, so one
  // undo takes back the whole run; any other change pushes its own snapshot and ends the run. The
  // oldest snapshot is dropped beyond kMaxEditUndo, and every change clears redo.
  if (!coalesce || !typing_) {
    undo_.push_back(current());
    if (undo_.size() > kMaxEditUndo) undo_.erase(undo_.begin());
  }
  typing_ = coalesce;
  redo_.clear();
}

void TextEditBuffer::send_input() {
  // The whole text and style are sent each time, not the difference.
  outbox.push_back(TextEditInput{doc_, to_utf8(text_), font_name_, size_, color_});
}

void TextEditBuffer::insert(std::u32string_view text) {
  if (!ready_) return;
  // A single typed character other than a newline coalesces; a paste or Enter gets its own undo
  // step.
  push_snapshot(text.size() == 1 && text[0] != U'\n');
  for (char32_t c : text) {
    // Control characters other than newline are skipped, and insertion stops once the text reaches
    // kMaxEditChars, so a long paste is cut short.
    if (c != U'\n' && is_control(c)) continue;
    if (text_.size() >= kMaxEditChars) break;
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(caret_), c);
    ++caret_;
  }
  // The input is queued even when nothing was inserted.
  send_input();
}

bool TextEditBuffer::step(std::vector<EditSnapshot>& from, std::vector<EditSnapshot>& to) {
  if (from.empty()) return false;
  // The current state goes onto the other stack first, so undo followed by redo returns to it.
  // Clearing typing_ makes the next typed character start a new undo step.
  to.push_back(current());
  restore(std::move(from.back()));
  from.pop_back();
  typing_ = false;
  send_input();
  return true;
}

bool TextEditBuffer::undo() { return step(undo_, redo_); }
bool TextEditBuffer::redo() { return step(redo_, undo_); }

void TextEditBuffer::set_font(std::optional<std::string> name) {
  push_snapshot(false);
  font_name_ = std::move(name);
  send_input();
}

void TextEditBuffer::set_size(float size) {
  push_snapshot(false);
  size_ = std::clamp(size, kMinEditSize, kMaxEditSize);
  send_input();
}

void TextEditBuffer::set_color(Rgb color) {
  push_snapshot(false);
  color_ = color;
  send_input();
}

void TextEditBuffer::moved_by(float dx, float dy) {
  moved_ = true;
  outbox.push_back(TextEditCommand{doc_, dx, dy});
}

void TextEditBuffer::vertical(bool up) {
  // start_of searches back from at − 1 for the line's start; end_of finds the next newline or the
  // end of the text.
  const auto start_of = [&](size_t at) {
    const size_t nl = at == 0 ? std::u32string::npos : text_.rfind(U'\n', at - 1);
    return nl == std::u32string::npos ? 0 : nl + 1;
  };
  const auto end_of = [&](size_t at) {
    const size_t nl = text_.find(U'\n', at);
    return nl == std::u32string::npos ? text_.size() : nl;
  };
  const size_t line_start = start_of(caret_), line_end = end_of(caret_);
  // Going up from the first line, or down from the last, leaves the caret where it is.
  if (up && line_start == 0) return;
  if (!up && line_end == text_.size()) return;
  // Going up, line_start − 1 is the previous line's newline, and that line's start is found from
  // it; going down, the next line starts just past this line's newline.
  const size_t target_start = up ? start_of(line_start - 1) : line_end + 1;
  const size_t target_end = end_of(target_start);
  // Without one stop per position, the caret keeps its column, capped at the target line's end;
  // for example, column 7 moving to a 3-character line lands after its third character.
  if (!stops_consistent()) {
    caret_ = std::min(target_end, target_start + (caret_ - line_start));
    return;
  }
  const double x = stops_[caret_].bottom_x;
  // Otherwise the caret goes to the position on the target line whose stop's bottom_x is nearest
  // its own, the first such position on ties.
  size_t best = target_start;
  for (size_t p = target_start; p <= target_end; ++p)
    if (std::abs(stops_[p].bottom_x - x) < std::abs(stops_[best].bottom_x - x)) best = p;
  caret_ = best;
}

EditKeyOutcome TextEditBuffer::key(int key, bool control, bool shift,
                                   std::u16string_view clipboard) {
  const size_t line_start = [&] {
    const size_t nl = caret_ == 0 ? std::u32string::npos : text_.rfind(U'\n', caret_ - 1);
    return nl == std::u32string::npos ? size_t{0} : nl + 1;
  }();
  switch (key) {
    case key::kBackspace:
      if (caret_ > 0) {
        push_snapshot(false);
        // Removes the character before the caret and steps the caret back onto its place.
        text_.erase(--caret_, 1);
        send_input();
      }
      return EditKeyOutcome::Taken;
    case key::kDelete:
      if (caret_ < text_.size()) {
        push_snapshot(false);
        text_.erase(caret_, 1);
        send_input();
      }
      return EditKeyOutcome::Taken;
    case key::kReturn:
    case key::kEnter:
      // Ctrl+Enter commits the edit; plain Enter goes through insert, so the newline gets its own
      // undo step.
      if (control) return EditKeyOutcome::Commit;
      insert(U"\n");
      return EditKeyOutcome::Taken;
    case key::kEscape: return EditKeyOutcome::Cancel;
    case key::kHome: caret_ = control ? 0 : line_start; return EditKeyOutcome::Taken;
    case key::kEnd: {
      const size_t nl = text_.find(U'\n', caret_);
      // Without Ctrl, End goes to the next newline, or to the end of the text when none follows;
      // with Ctrl it always goes to the end.
      caret_ = control || nl == std::u32string::npos ? text_.size() : nl;
      return EditKeyOutcome::Taken;
    }
    case key::kLeft: caret_ = caret_ > 0 ? caret_ - 1 : 0; return EditKeyOutcome::Taken;
    case key::kRight: caret_ = std::min(caret_ + 1, text_.size()); return EditKeyOutcome::Taken;
    case key::kUp: vertical(true); return EditKeyOutcome::Taken;
    case key::kDown: vertical(false); return EditKeyOutcome::Taken;
    default: break;
  }
  // Other keys without Ctrl are reported as taken and do nothing.
  if (!control) return EditKeyOutcome::Taken;
  if (key == 'V') {
    if (!clipboard.empty()) paste(clipboard);
  } else if (key == 'Y' || (key == 'Z' && shift)) {
    redo();
  } else if (key == 'Z') {
    // When the box's own history is empty, Ctrl+Z ends the edit. If the box was dragged, the
    // outcome also asks for an undo in the document.
    if (!undo()) return moved_ ? EditKeyOutcome::CommitAndUndo : EditKeyOutcome::Commit;
  }
  return EditKeyOutcome::Taken;
}

}  // namespace brisvel
