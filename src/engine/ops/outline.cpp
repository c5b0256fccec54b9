#include "engine/ops/outline.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/ops/context.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

std::string read_title(const BookmarkTree& tree, BookmarkTree::Node node) {
  const unsigned long bytes = tree.title(node, nullptr, 0);
  if (bytes < 2) return {};
  // Room for the whole even part plus a terminator of our own, zeroed: a title
  // that comes without its terminator still ends.
  std::u16string units((bytes & ~1ul) / 2 + 1, u'\0');
  if (tree.title(node, units.data(), bytes) != bytes) return {};
  units.resize(std::char_traits<char16_t>::length(units.c_str()));
  return utf8_from_utf16(units, Malformed::Replace);
}

// What PDFium reads of a bookmark tree.
class PdfiumBookmarks final : public BookmarkTree {
 public:
  PdfiumBookmarks(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT document)
      : lib_(lib), document_(document) {}

  Node first_child(Node parent) const override {
    return lib_.FPDFBookmark_GetFirstChild(document_, bookmark(parent));
  }
  Node next_sibling(Node node) const override {
    return lib_.FPDFBookmark_GetNextSibling(document_, bookmark(node));
  }
  unsigned long title(Node node, void* buffer, unsigned long length) const override {
    return lib_.FPDFBookmark_GetTitle(bookmark(node), buffer, length);
  }
  int page(Node node) const override {
    FPDF_DEST dest = lib_.FPDFBookmark_GetDest(document_, bookmark(node));
    return dest ? lib_.FPDFDest_GetDestPageIndex(document_, dest) : -1;
  }

 private:
  // PDFium's handles are opaque pointers; the walk hands back what it was given.
  static FPDF_BOOKMARK bookmark(Node node) {
    return static_cast<FPDF_BOOKMARK>(const_cast<void*>(node));
  }

  const pdfium::PdfiumLibrary& lib_;
  FPDF_DOCUMENT document_;
};

}  // namespace

std::vector<OutlineItem> walk_outline(const BookmarkTree& tree) {
  std::vector<OutlineItem> items;
  std::unordered_set<BookmarkTree::Node> visited;
  std::vector<std::pair<BookmarkTree::Node, uint32_t>> stack;
  if (BookmarkTree::Node top = tree.first_child(nullptr)) stack.emplace_back(top, 0);
  while (!stack.empty() && items.size() < kOutlineItemLimit) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (!visited.insert(node).second) continue;
    const int page = tree.page(node);
    items.push_back({read_title(tree, node), depth, page < 0 ? -1 : page,
                     static_cast<int32_t>(items.size())});
    // The child goes on top of the sibling, so it is taken first: pre-order.
    if (BookmarkTree::Node next = tree.next_sibling(node)) stack.emplace_back(next, depth);
    if (depth < kOutlineDepthLimit)
      if (BookmarkTree::Node child = tree.first_child(node)) stack.emplace_back(child, depth + 1);
  }
  return items;
}

void normalise_pages(std::vector<OutlineItem>& items) {
  int32_t previous = 0;
  for (OutlineItem& item : items) {
    if (item.page < 0) item.page = previous;
    previous = item.page;
  }
}

void handle(OpContext& context, const LoadOutline& request) {
  DocumentEntry* entry = context.document(request.doc);
  if (!entry) return;
  OutlineLoaded answer{request.doc, {}};
  try {
    if (const auto& edited = entry->edited_outline())
      answer.items = *edited;
    else
      answer.items = walk_outline(PdfiumBookmarks(context.lib(), entry->document()));
  } catch (const std::bad_alloc&) {
    // A tree too large for memory reads as none: the panel says so and the
    // document stays usable.
    answer.items.clear();
  }
  context.send(std::move(answer));
}

void handle(OpContext& context, ReplaceOutline& request) {
  DocumentEntry* entry = context.document(request.doc);
  if (!entry) return;
  if (!may_assemble(entry->permissions())) {
    context.send(Notice{restricted_by_password().message, "outline editing is not permitted"});
    return;
  }
  normalise_pages(request.items);
  entry->edited_outline() = std::move(request.items);
}

}  // namespace brisvel
