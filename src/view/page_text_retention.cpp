/*
 * Decides which page texts a tab keeps and which visible pages still need a request, recording
 * requests in a caller-owned set so each page is asked for once until the caller clears it.
 */
#include "view/page_text_retention.h"

namespace brisvel {

bool keep_page_text(uint32_t page, PageRange visible, std::optional<PageSpan> selection) {
  constexpr uint64_t kKeep = 30;
  if (selection && page >= selection->first && page <= selection->last) return true;
  // Widened to 64 bits so adding 30 cannot wrap; visible {100, 110} keeps pages 70 through 139.
  return !(uint64_t(page) + kKeep < visible.first || uint64_t(page) >= visible.end + kKeep);
}

std::vector<uint32_t> page_text_requests(PageRange visible,
                                         const std::function<bool(uint32_t)>& held,
                                         std::unordered_set<uint32_t>& requested) {
  std::vector<uint32_t> pages;
  for (uint32_t page = visible.first; page < visible.end; ++page) {
    // Nothing is ever removed from `requested` here.
    if (held(page) || requested.contains(page)) continue;
    requested.insert(page);
    pages.push_back(page);
  }
  return pages;
}

}  // namespace brisvel
