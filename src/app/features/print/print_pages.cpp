/*
 * Turns the print dialog's choice into zero-based page indices.
 */
#include "app/features/print/print_pages.h"

#include <algorithm>

namespace brisvel {

std::vector<uint32_t> print_page_list(const PrintChoice& choice, uint32_t page_count,
                                      uint32_t current_page) {
  std::vector<uint32_t> pages;
  switch (choice.pages) {
    case PrintChoice::Pages::Current:
      pages.push_back(current_page);
      break;
    case PrintChoice::Pages::All:
      for (uint32_t p = 0; p < page_count; ++p) pages.push_back(p);
      break;
    case PrintChoice::Pages::Ranges: {
      const size_t used = std::min(choice.ranges.size(), kMaxPrintRanges);
      for (size_t i = 0; i < used; ++i) {
        // from is raised to at least 1, which also keeps p - 1 from wrapping, and to is capped at
        // page_count. With 3 pages, (0, 5) gives 0, 1, 2; (4, 2) gives nothing, because the loop
        // never runs.
        const uint32_t from = std::max<uint32_t>(choice.ranges[i].first, 1);
        const uint32_t to = std::min(choice.ranges[i].second, page_count);
        for (uint32_t p = from; p <= to; ++p) pages.push_back(p - 1);
      }
      break;
    }
  }
  return pages;
}

}  // namespace brisvel
