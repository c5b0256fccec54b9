/*
 * Turns a per-page size reader into sanitized size lists. read_page_sizes reads a range of pages,
 * and initial_page_sizes reads only the first kSizeBatch and copies page 0's size into the rest.
 */
#include "engine/page_sizes.h"

#include <algorithm>

namespace brisvel {

PageSize sanitize_page_size(std::optional<PageSize> read) {
  // Written as "not greater than 0" so that NaN falls back too.
  if (!read || !(read->w > 0) || !(read->h > 0)) return kFallbackPageSize;
  return *read;
}

std::vector<PageSize> read_page_sizes(uint32_t first, uint32_t end, const SizeReader& read) {
  std::vector<PageSize> sizes;
  // An empty or reversed range reads nothing, which also keeps end - first from wrapping around.
  if (end <= first) return sizes;
  sizes.reserve(end - first);
  for (uint32_t page = first; page < end; ++page) sizes.push_back(sanitize_page_size(read(page)));
  return sizes;
}

std::vector<PageSize> initial_page_sizes(uint32_t page_count, const SizeReader& read) {
  std::vector<PageSize> sizes = read_page_sizes(0, std::min(page_count, kSizeBatch), read);
  // This line is reached only when page_count > 0, so page 0 was read and front() exists. For
  // example, 1000 pages read 256 sizes, then 744 copies of sizes[0] follow.
  if (page_count > sizes.size()) sizes.resize(page_count, sizes.front());
  return sizes;
}

}  // namespace brisvel
