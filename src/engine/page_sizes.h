// Page sizes reach the view in batches: the first 256 at open, the rest between
// other work, with page 0's size standing in meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "protocol/types.h"

namespace brisvel {

inline constexpr uint32_t kSizeBatch = 256;

// A size that could not be read, or is not positive (or NaN), counts as 595 x 842.
PageSize sanitize_page_size(std::optional<PageSize> read);

using SizeReader = std::function<std::optional<PageSize>(uint32_t page)>;

// Sizes of pages [first, end), with the fallback applied.
std::vector<PageSize> read_page_sizes(uint32_t first, uint32_t end, const SizeReader& read);

// All `page_count` sizes as reported at open: the first batch read, the rest
// set to page 0's size.
std::vector<PageSize> initial_page_sizes(uint32_t page_count, const SizeReader& read);

}  // namespace brisvel
