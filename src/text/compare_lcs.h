// The longest-common-subsequence walk that decides which items of two
// sequences changed: pages by their text, and tokens within a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace brisvel {

// Above this many cells (16-bit counts, 32 MB) the middles are not aligned:
// every item in them counts as changed.
inline constexpr uint64_t kLcsCellLimit = 16'000'000;

struct ChangedItems {
  std::vector<bool> a, b;  // true: the item has no partner in the other sequence
};

// Strips the common prefix and suffix, then walks an LCS table of the middles
// from the start: equal items advance both sides; otherwise, when
// L[i+1][j] >= L[i][j+1], the item of A is changed, else the item of B.
// Items left when one side ends are changed.
ChangedItems changed_items(size_t a_size, size_t b_size,
                           const std::function<bool(size_t, size_t)>& equal);

}  // namespace brisvel
