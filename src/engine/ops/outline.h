// The document's bookmarks on the engine thread: reading them with PDFium,
// keeping the list the side panel edited, and making it follow page moves.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/documents.h"

namespace brisvel {

class OpContext;

// Read no deeper than this many levels below the top, and no more items than
// this in all: real files carry loops and absurd trees.
inline constexpr uint32_t kOutlineDepthLimit = 12;
inline constexpr size_t kOutlineItemLimit = 5000;

// The bookmark tree as the walk sees it. A node is opaque; the null node
// stands for the outline root.
class BookmarkTree {
 public:
  using Node = const void*;
  virtual ~BookmarkTree() = default;
  virtual Node first_child(Node parent) const = 0;
  virtual Node next_sibling(Node node) const = 0;
  // PDFium's contract: the title's size in bytes of UTF-16LE with its
  // terminator, copied into `buffer` only when `length` is at least that.
  virtual unsigned long title(Node node, void* buffer, unsigned long length) const = 0;
  // Negative when the bookmark names no page.
  virtual int page(Node node) const = 0;
};

// Pre-order items, each with its place in this walk as `source`. A node met a
// second time (a loop in the links) is passed over, levels below the depth
// limit are not read, and the walk stops at the item limit.
std::vector<OutlineItem> walk_outline(const BookmarkTree& tree);

// A page of -1 takes the page of the item before it; a first item with -1
// takes page 0.
void normalise_pages(std::vector<OutlineItem>& items);

// Answers with exactly one OutlineLoaded: the edited list once there is one,
// otherwise the document's own outline. A document no longer open gets no
// answer, like every request naming one: its tab is gone too.
void handle(OpContext& context, const LoadOutline& request);

// Keeps the list, pages normalised, for the next LoadOutline and for saving.
void handle(OpContext& context, ReplaceOutline& request);

}  // namespace brisvel
