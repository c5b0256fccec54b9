/*
 * Answers pointer-time questions about one page's characters by linear scans over the parallel
 * chars and boxes arrays, always bounded by PageText::size so a length mismatch never reads past
 * the shorter array. hit_char and nearest_char both skip boxes without positive width, word_at
 * grows outward from a character using ICU character properties, and selection_rects feeds each
 * box of a range to add_line_box so merged rectangles match markup and find hits.
 */
#include "text/page_text.h"

#include <unicode/uchar.h>

#include "text/line_boxes.h"

namespace brisvel {
namespace {

// Distance of v from the interval [low, low + length]; 0 inside it.
float distance_outside(float v, float low, float length) {
  if (v < low) return low - v;
  if (v > low + length) return v - (low + length);
  return 0;
}

}  // namespace

std::optional<size_t> hit_char(const PageText& text, PointF at) {
  for (size_t i = 0; i < text.size(); ++i) {
    const CharBox& b = text.boxes[i];
    // Written as a negated comparison so a NaN width is skipped too, since any comparison with NaN
    // is false.
    if (!(b.w > 0)) continue;
    if (b.x - kHitTolerance <= at.x && at.x < b.x + b.w + kHitTolerance &&
        b.y - kHitTolerance <= at.y && at.y < b.y + b.h + kHitTolerance)
      return i;
  }
  return std::nullopt;
}

std::optional<size_t> nearest_char(const PageText& text, PointF at) {
  std::optional<size_t> best;
  float best_score = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const CharBox& b = text.boxes[i];
    if (!(b.w > 0)) continue;
    // For example, a point 2 pt left of a box and 1 pt above it scores 2 + 8 × 1 = 10, while a
    // point 9 pt to the side of a box on its own line scores 9, so the same line wins; a negative
    // height is treated as zero.
    const float score = distance_outside(at.x, b.x, b.w) +
                        kVerticalWeight * distance_outside(at.y, b.y, std::max(b.h, 0.0f));
    // The strict < keeps the lower index on equal scores, and the !best test seeds the first
    // candidate because best_score starts at 0.
    if (!best || score < best_score) {
      best = i;
      best_score = score;
    }
  }
  return best;
}

bool is_word_char(char32_t c) {
  if (c == U'_') return true;
  const auto code = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
  // Alphabetic is asked first; this category switch then adds numbers and the three mark
  // categories for characters that are not Alphabetic.
  switch (u_charType(code)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

std::optional<CharSpan> word_at(const PageText& text, size_t ch) {
  if (ch >= text.size() || !is_word_char(text.chars[ch])) return std::nullopt;
  CharSpan span{ch, ch};
  while (span.first > 0 && is_word_char(text.chars[span.first - 1])) --span.first;
  while (span.last + 1 < text.size() && is_word_char(text.chars[span.last + 1])) ++span.last;
  return span;
}

std::vector<RectF> selection_rects(const PageText& text, size_t first, size_t last) {
  std::vector<RectF> rects;
  if (text.size() == 0) return rects;  // count - 1 would wrap around
  // Clamping lets callers pass SIZE_MAX for "to the end of the page"; a first beyond last yields
  // no rectangles.
  last = std::min(last, text.size() - 1);
  for (size_t i = first; i <= last; ++i) add_line_box(rects, text.boxes[i]);
  return rects;
}

}  // namespace brisvel
