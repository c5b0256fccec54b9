/*
 * Checks three edits on a flat outline. Each item has a title, a depth (0 for a chapter, 1 for a
 * section under the chapter above it) and a page, with -1 for none. The three edits are where a
 * new bookmark is inserted for a page, what deleting a row removes, and which row is current at a
 * page. Edits run on a fresh copy from book(), so no case sees another's changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/features/bookmarks/outline_edit.h"

namespace brisvel {
namespace {

// Ch1 (p1) { 1.1 (p2), 1.2 (p4) }, Ch2 (p10), X (no page)
std::vector<OutlineItem> book() {
  return {{"Ch1", 0, 1}, {"1.1", 1, 2}, {"1.2", 1, 4}, {"Ch2", 0, 10}, {"X", 0, -1}};
}

std::vector<std::string> titles(const std::vector<OutlineItem>& items) {
  std::vector<std::string> out;
  for (const OutlineItem& item : items) out.push_back(item.title);
  return out;
}

TEST(OutlineEdit, NewBookmarksGoAfterTheChapterTheyBelongTo) {
  struct Case {
    uint32_t page;
    BookmarkInsertion at;
  } cases[] = {
      {0, {0, 0}},   // before every bookmark
      {1, {3, 0}},   // after Ch1 and its sections
      {3, {2, 1}},   // after 1.1
      {5, {3, 1}},   // after 1.2, which has no sections
      {50, {4, 0}},  // after Ch2; X has no page and stays last
  };
  const std::vector<OutlineItem> items = book();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // A BookmarkInsertion is a row and a depth. For page 5 the last item reached is 1.2 (page 4,
    // depth 1), so the new row goes at 3, at depth 1.
    EXPECT_EQ(bookmark_insertion(items, c.page), c.at);
  }
  EXPECT_EQ(bookmark_insertion({}, 7), (BookmarkInsertion{0, 0}));

  std::vector<OutlineItem> edited = book();
  insert_bookmark(edited, "New", 5);
  EXPECT_EQ(titles(edited), (std::vector<std::string>{"Ch1", "1.1", "1.2", "New", "Ch2", "X"}));
  // The inserted item takes the depth that bookmark_insertion chose for page 5.
  EXPECT_EQ(edited[3], (OutlineItem{"New", 1, 5, -1}));
}

TEST(OutlineEdit, DeletingTakesTheWholeSubtree) {
  struct Case {
    size_t row;
    std::vector<std::string> left;
  } cases[] = {
      {0, {"Ch2", "X"}},
      {1, {"Ch1", "1.2", "Ch2", "X"}},
      {3, {"Ch1", "1.1", "1.2", "X"}},
      {4, {"Ch1", "1.1", "1.2", "Ch2"}},
      {9, {"Ch1", "1.1", "1.2", "Ch2", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    std::vector<OutlineItem> items = book();
    // Deleting a chapter also removes its sections, and a row past the end (9) leaves the outline
    // unchanged.
    delete_bookmark(items, c.row);
    EXPECT_EQ(titles(items), c.left);
  }
}

TEST(OutlineEdit, TheCurrentBookmarkIsTheLastOneReached) {
  const std::vector<OutlineItem> items = book();
  struct Case {
    uint32_t page;
    std::optional<size_t> row;
  } cases[] = {{0, std::nullopt}, {1, 0}, {3, 1}, {9, 2}, {10, 3}, {500, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Page 9 gives row 2 (1.2 at page 4) because Ch2 starts at 10. X has no page and is never
    // chosen, even for page 500.
    EXPECT_EQ(current_bookmark(items, c.page), c.row);
  }
}

}  // namespace
}  // namespace brisvel
