// A page's characters as the UI holds them, and the questions asked of them at
// pointer time: which character is under a point, which is nearest, which word
// surrounds a character, and which rectangles a run of characters covers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/text.h"

namespace brisvel {

struct PageText {
  uint32_t page = 0;
  std::vector<char32_t> chars;  // Unicode scalar values, in the text page's order
  std::vector<CharBox> boxes;   // display points, one per character

  size_t size() const { return std::min(chars.size(), boxes.size()); }
};

// How far outside its box a click still takes a character, in points.
inline constexpr float kHitTolerance = 1.5f;
// Vertical distance counts this much more than horizontal when a drag looks for
// the nearest character, so leaving a line sideways stays on that line.
inline constexpr float kVerticalWeight = 8.0f;

// Inclusive range of character indices.
struct CharSpan {
  size_t first = 0, last = 0;
  friend bool operator==(const CharSpan&, const CharSpan&) = default;
};

// The first character, in index order, whose box (w > 0) contains the point
// widened by kHitTolerance; the far edges are exclusive.
std::optional<size_t> hit_char(const PageText& text, PointF at);

// The character with the lowest dx + 8 * dy from the point, the lower index on
// a tie; none when no character has a box.
std::optional<size_t> nearest_char(const PageText& text, PointF at);

// Letters, digits and "_" form words. Combining marks count too: Thai tone marks
// and Indic viramas are not alphabetic in Unicode, yet they sit inside words.
bool is_word_char(char32_t c);

// The run of word characters around `ch`; none when `ch` is not one.
std::optional<CharSpan> word_at(const PageText& text, size_t ch);

// The merged rectangles of characters first..last (last clamped to the page's
// characters); nothing for a page without characters.
std::vector<RectF> selection_rects(const PageText& text, size_t first, size_t last);

}  // namespace brisvel
