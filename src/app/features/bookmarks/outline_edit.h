// Editing the list of bookmarks on the UI side: where a new bookmark goes,
// which rows a deletion takes, which bookmark is the current one. The whole
// edited list is then sent to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/documents.h"

namespace brisvel {

struct BookmarkInsertion {
  size_t index = 0;
  uint32_t depth = 0;
  friend bool operator==(const BookmarkInsertion&, const BookmarkInsertion&) = default;
};

// After the last bookmark at or before `page` and after its descendants, at
// its depth; first at the top level when every bookmark lies after `page`.
// Bookmarks without a page are passed over by the search.
BookmarkInsertion bookmark_insertion(std::span<const OutlineItem> items, uint32_t page);

void insert_bookmark(std::vector<OutlineItem>& items, std::string title, uint32_t page);

// One past the last descendant of item `row`.
size_t subtree_end(std::span<const OutlineItem> items, size_t row);

// Removes the row and its descendants; nothing for a row past the end.
void delete_bookmark(std::vector<OutlineItem>& items, size_t row);

// The last bookmark, searching from the end, whose page is known and at or
// before `page`.
std::optional<size_t> current_bookmark(std::span<const OutlineItem> items, uint32_t page);

}  // namespace brisvel
