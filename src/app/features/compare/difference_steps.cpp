/*
 * Finds the neighbouring marked page in the ordered map, wrapping around at either end.
 */
#include "app/features/compare/difference_steps.h"

namespace brisvel {

std::optional<uint32_t> next_marked(const PageMarks& marks, uint32_t current) {
  if (marks.empty()) return std::nullopt;
  const auto after = marks.upper_bound(current);
  // Example: with marks on 2 and 7, stepping forward from 7 wraps to 2.
  return after != marks.end() ? after->first : marks.begin()->first;
}

std::optional<uint32_t> previous_marked(const PageMarks& marks, uint32_t current) {
  if (marks.empty()) return std::nullopt;
  const auto at_or_after = marks.lower_bound(current);
  // lower_bound leaves current out, so with marks on 2 and 7, stepping back from 2 wraps to 7.
  return at_or_after != marks.begin() ? std::prev(at_or_after)->first : marks.rbegin()->first;
}

}  // namespace brisvel
