// Which page texts a tab asks the engine for and which it keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include "view/geometry.h"

namespace brisvel {

// Inclusive.
struct PageSpan {
  uint32_t first = 0, last = 0;
};

// Texts within 30 pages of the pages in view are kept, and every page a text
// selection spans, so copying a long selection still has its characters.
bool keep_page_text(uint32_t page, PageRange visible, std::optional<PageSpan> selection);

// Pages in view whose text is neither held nor already asked for, in order; they
// are added to `requested`.
std::vector<uint32_t> page_text_requests(PageRange visible,
                                         const std::function<bool(uint32_t)>& held,
                                         std::unordered_set<uint32_t>& requested);

}  // namespace brisvel
