/*
 * Marks which items of two sequences have no partner in a longest common subsequence, given only
 * an equality test by index. The common prefix and suffix are trimmed first, so only the middle
 * fills the table.
 */
#include "text/compare_lcs.h"

#include <algorithm>
#include <limits>

namespace brisvel {

ChangedItems changed_items(size_t a_size, size_t b_size,
                           const std::function<bool(size_t, size_t)>& equal) {
  ChangedItems changed{std::vector<bool>(a_size, false), std::vector<bool>(b_size, false)};
  size_t prefix = 0;
  while (prefix < a_size && prefix < b_size && equal(prefix, prefix)) ++prefix;
  size_t suffix = 0;
  while (suffix < a_size - prefix && suffix < b_size - prefix &&
         equal(a_size - 1 - suffix, b_size - 1 - suffix))
    ++suffix;
  const size_t a = a_size - prefix - suffix, b = b_size - prefix - suffix;
  const auto mark_middles = [&] {
    for (size_t i = 0; i < a; ++i) changed.a[prefix + i] = true;
    for (size_t j = 0; j < b; ++j) changed.b[prefix + j] = true;
  };
  // When one middle is empty, or the table would exceed kLcsCellLimit cells, every middle item
  // counts as changed. A = x y z against B = x z leaves only y.
  if (a == 0 || b == 0 || static_cast<uint64_t>(a) * b > kLcsCellLimit) {
    mark_middles();
    return changed;
  }
  const size_t row = b + 1;
  std::vector<uint16_t> lcs((a + 1) * row, 0);
  const auto at = [&](size_t i, size_t j) -> uint16_t& { return lcs[i * row + j]; };
  constexpr uint16_t kMost = std::numeric_limits<uint16_t>::max();
  // Lengths saturate at 65535 instead of wrapping around in uint16_t.
  for (size_t i = a; i-- > 0;)
    for (size_t j = b; j-- > 0;)
      at(i, j) = equal(prefix + i, prefix + j)
                     ? static_cast<uint16_t>(std::min<uint32_t>(at(i + 1, j + 1) + 1u, kMost))
                     : std::max(at(i + 1, j), at(i, j + 1));
  size_t i = 0, j = 0;
  while (i < a && j < b) {
    if (equal(prefix + i, prefix + j)) {
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      changed.a[prefix + i++] = true;
    } else {
      changed.b[prefix + j++] = true;
    }
  }
  for (; i < a; ++i) changed.a[prefix + i] = true;
  for (; j < b; ++j) changed.b[prefix + j] = true;
  return changed;
}

}  // namespace brisvel
