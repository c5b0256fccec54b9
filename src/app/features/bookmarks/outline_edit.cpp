/*
 * Edits a flat bookmark list in which a row's descendants are the rows right after it that lie
 * deeper than it. Insertion and deletion both rely on subtree_end to skip or remove a whole
 * subtree.
 */
#include "app/features/bookmarks/outline_edit.h"

#include <utility>

namespace brisvel {

BookmarkInsertion bookmark_insertion(std::span<const OutlineItem> items, uint32_t page) {
  const std::optional<size_t> before = current_bookmark(items, page);
  if (!before) return {0, 0};
  return {subtree_end(items, *before), items[*before].depth};
}

void insert_bookmark(std::vector<OutlineItem>& items, std::string title, uint32_t page) {
  const BookmarkInsertion at = bookmark_insertion(items, page);
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at.index),
               OutlineItem{std::move(title), at.depth, static_cast<int32_t>(page)});
}

size_t subtree_end(std::span<const OutlineItem> items, size_t row) {
  if (row >= items.size()) return items.size();
  size_t end = row + 1;
  while (end < items.size() && items[end].depth > items[row].depth) ++end;
  return end;
}

void delete_bookmark(std::vector<OutlineItem>& items, size_t row) {
  if (row >= items.size()) return;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(row),
              items.begin() + static_cast<std::ptrdiff_t>(subtree_end(items, row)));
}

std::optional<size_t> current_bookmark(std::span<const OutlineItem> items, uint32_t page) {
  // A negative page means unknown and is skipped. The count runs down from the end, so with pages
  // 0,3,3 and page 4 it returns row 2.
  for (size_t i = items.size(); i-- > 0;)
    if (items[i].page >= 0 && static_cast<uint32_t>(items[i].page) <= page) return i;
  return std::nullopt;
}

}  // namespace brisvel
