/*
 * Rebuilds a document's outline from a flat list of items given in pre-order, each with a depth,
 * title, page and optional source index. build_tree turns the depths into parent, sibling, child
 * and count indexes. build_outline makes one indirect dictionary per item and links them by those
 * indexes. Each item gets an /XYZ destination at the visible top-left of its page, and takes over
 * colour, style and non-page actions from the original item found by items_as_read. write_outline
 * swaps the catalog's /Outlines and writes only reachable objects.
 */
#include "engine/qpdf/outline_writer.h"

#include "engine/qpdf/qpdf_access.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>

#include "engine/ops/outline.h"
#include "unicode/unicode.h"

namespace brisvel::qpdf {
namespace {

// How far up the page tree an inherited attribute is looked for: a deeper
// tree is a broken (or looping) one.
constexpr int kInheritanceLimit = 32;

// Returns the first non-null value found on the page or its /Parent chain. It returns null when
// none is found, when a non-dictionary is met, or after 33 levels.
QPDFObjectHandle inherited(QPDFObjectHandle page, const std::string& key) {
  for (int level = 0; level <= kInheritanceLimit && page.isDictionary(); ++level) {
    QPDFObjectHandle value = page.getKey(key);
    if (!value.isNull()) return value;
    page = page.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

std::optional<std::array<double, 4>> visible_box(QPDFObjectHandle page) {
  QPDFObjectHandle box = inherited(page, "/CropBox");
  // Falls back to /MediaBox only when no /CropBox is found at all; a malformed /CropBox gives
  // nullopt.
  if (box.isNull()) box = inherited(page, "/MediaBox");
  if (!box.isArray() || box.getArrayNItems() != 4) return std::nullopt;
  std::array<double, 4> corners{};
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle value = box.getArrayItem(i);
    if (!value.isNumber()) return std::nullopt;
    corners[static_cast<size_t>(i)] = value.getNumericValue();
  }
  return corners;
}

QPDFObjectHandle number(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return QPDFObjectHandle::newNull();
  const double whole = std::trunc(*value);
  // Whole values below 9e15 in magnitude are written as integers and the rest as reals, so 612.0
  // becomes 612 and 792.5 stays real. Absent, infinite and NaN values become null.
  if (whole == *value && std::fabs(whole) < 9e15)
    return QPDFObjectHandle::newInteger(static_cast<long long>(whole));
  return QPDFObjectHandle::newReal(*value, 0, true);
}

QPDFObjectHandle destination(QPDFObjectHandle page) {
  QPDFObjectHandle rotate = inherited(page, "/Rotate");
  // A /Rotate that is missing or not an integer counts as 0.
  const XyzPlace place =
      xyz_for(rotate.isInteger() ? rotate.getIntValue() : 0, visible_box(page));
  QPDFObjectHandle dest = QPDFObjectHandle::newArray();
  dest.appendItem(page);
  dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
  dest.appendItem(number(place.left));
  dest.appendItem(number(place.top));
  dest.appendItem(QPDFObjectHandle::newNull());
  return dest;
}

// The outline's items in the order the engine's walk reads them (same limits,
// same skipping of items met twice), so an item's `source` names the same
// dictionary here.
std::vector<QPDFObjectHandle> items_as_read(QPDFObjectHandle catalog) {
  std::vector<QPDFObjectHandle> items;
  QPDFObjectHandle root = catalog.getKey("/Outlines");
  if (!root.isDictionary()) return items;
  std::set<QPDFObjGen> visited;
  std::vector<std::pair<QPDFObjectHandle, uint32_t>> stack;
  if (QPDFObjectHandle top = root.getKey("/First"); top.isDictionary()) stack.emplace_back(top, 0);
  // A stack replaces recursion. /Next is pushed before /First, so a child is popped before its
  // later siblings, which gives pre-order.
  while (!stack.empty() && items.size() < kOutlineItemLimit) {
    auto [item, depth] = stack.back();
    stack.pop_back();
    // Only indirect items can be recognised as repeats; a cycle through indirect objects is cut
    // here.
    if (item.isIndirect() && !visited.insert(item.getObjGen()).second) continue;
    items.push_back(item);
    if (QPDFObjectHandle next = item.getKey("/Next"); next.isDictionary())
      stack.emplace_back(next, depth);
    // Past the depth limit, children are not followed, but siblings at that depth still are.
    if (depth < kOutlineDepthLimit)
      if (QPDFObjectHandle child = item.getKey("/First"); child.isDictionary())
        stack.emplace_back(child, depth + 1);
  }
  return items;
}

// A copy the new item can own: an indirect object is shared by reference.
QPDFObjectHandle owned(QPDFObjectHandle value) {
  // Direct arrays and dictionaries are copied shallowly, so the new item does not share a
  // container with the old outline item.
  return value.isIndirect() || value.isScalar() ? value : value.shallowCopy();
}

bool links_to_page(QPDFObjectHandle original) {
  if (!original.getKey("/Dest").isNull()) return true;
  QPDFObjectHandle action = original.getKey("/A");
  // Counts as a page link when /Dest is set, when /A is missing or not a dictionary, when /A has
  // no /S, or when /S is /GoTo. Anything else, such as /URI, is carried over.
  return !action.isDictionary() || action.getKey("/S").isNull() ||
         (action.getKey("/S").isName() && action.getKey("/S").getName() == "/GoTo");
}

// What the list does not hold of an item read from the file: its colour, its
// style and, for a bookmark that opens a web address, another file or the
// like, that action instead of a page.
void carry_over(QPDFObjectHandle original, QPDFObjectHandle item) {
  if (QPDFObjectHandle colour = original.getKey("/C"); colour.isArray())
    item.replaceKey("/C", owned(colour));
  if (QPDFObjectHandle style = original.getKey("/F"); style.isInteger())
    item.replaceKey("/F", style);
  // /Dest is removed so that only the copied action decides where the bookmark leads.
  if (!links_to_page(original)) {
    item.replaceKey("/A", owned(original.getKey("/A")));
    item.removeKey("/Dest");
  }
}

// Turns a build_tree index into an object, with -1 standing for the outline root.
QPDFObjectHandle link(const std::vector<QPDFObjectHandle>& objects, int index,
                      QPDFObjectHandle root) {
  return index < 0 ? root : objects[static_cast<size_t>(index)];
}

void build_outline(QPDF& document, QPDFObjectHandle catalog, std::span<const OutlineItem> items) {
  const std::vector<QPDFObjectHandle>& pages = document.getAllPages();
  if (pages.empty()) throw std::runtime_error("a document without pages has no place for bookmarks");
  // Read before /Outlines is replaced, so each `source` still names an item of the old outline.
  const std::vector<QPDFObjectHandle> originals = items_as_read(catalog);

  std::vector<uint32_t> depths;
  for (const OutlineItem& item : items) depths.push_back(item.depth);
  const OutlineLinks links = build_tree(depths);

  // Every item object is created first so that links can point forward to items not yet filled in.
  QPDFObjectHandle root = document.makeIndirectObject(QPDFObjectHandle::newDictionary());
  std::vector<QPDFObjectHandle> objects;
  for (size_t i = 0; i < items.size(); ++i)
    objects.push_back(document.makeIndirectObject(QPDFObjectHandle::newDictionary()));

  root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
  root.replaceKey("/First", link(objects, links.first_top, root));
  root.replaceKey("/Last", link(objects, links.last_top, root));
  // The root's count is the total number of items, since all are open.
  root.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(items.size())));
  for (size_t i = 0; i < items.size(); ++i) {
    QPDFObjectHandle item = objects[i];
    item.replaceKey("/Title", QPDFObjectHandle::newString(encode_title(items[i].title)));
    item.replaceKey("/Parent", link(objects, links.parent[i], root));
    if (links.prev[i] >= 0) item.replaceKey("/Prev", objects[size_t(links.prev[i])]);
    if (links.next[i] >= 0) item.replaceKey("/Next", objects[size_t(links.next[i])]);
    // Items with children get /First, /Last and a positive /Count, while leaves get none of the
    // three.
    if (links.first[i] >= 0) {
      item.replaceKey("/First", objects[size_t(links.first[i])]);
      item.replaceKey("/Last", objects[size_t(links.last[i])]);
      item.replaceKey("/Count", QPDFObjectHandle::newInteger(links.count[i]));
    }
    const size_t last_page = pages.size() - 1;
    // Clamps the page into range: a negative page becomes 0, and page 9 in a five-page document
    // becomes 4.
    const size_t page = std::min(static_cast<size_t>(std::max(items[i].page, 0)), last_page);
    item.replaceKey("/Dest", destination(pages[page]));
    const int32_t source = items[i].source;
    // A negative or out-of-range source means the item keeps only its title and destination.
    if (source >= 0 && static_cast<size_t>(source) < originals.size())
      carry_over(originals[static_cast<size_t>(source)], item);
  }
  catalog.replaceKey("/Outlines", root);
}

bool has_object_streams(QPDF& document) {
  for (const auto& [object, entry] : document.getXRefTable())
    if (entry.getType() == 2) return true;  // type 2: in an object stream
  return false;
}

}  // namespace

OutlineLinks build_tree(std::span<const uint32_t> depths) {
  const size_t n = depths.size();
  OutlineLinks links;
  for (auto* list : {&links.parent, &links.first, &links.last, &links.prev, &links.next})
    list->assign(n, -1);
  links.count.assign(n, 0);
  // Holds the chain of items from the top level down to the last item placed. An item's parent is
  // the deepest open item with a smaller depth.
  std::vector<int> open;  // the ancestors of the next item, innermost last
  for (size_t i = 0; i < n; ++i) {
    const int index = static_cast<int>(i);
    while (!open.empty() && depths[size_t(open.back())] >= depths[i]) open.pop_back();
    const int parent = open.empty() ? -1 : open.back();
    links.parent[i] = parent;
    int& first = parent < 0 ? links.first_top : links.first[size_t(parent)];
    int& last = parent < 0 ? links.last_top : links.last[size_t(parent)];
    if (first < 0) first = index;
    if (last >= 0) {
      links.next[size_t(last)] = index;
      links.prev[i] = last;
    }
    last = index;
    open.push_back(index);
  }
  // Runs backwards because in pre-order every child comes after its parent, so a subtree total is
  // complete before it is added upward. The example gives counts [2,0,0,1,0].
  for (size_t i = n; i-- > 0;)
    if (links.parent[i] >= 0) links.count[size_t(links.parent[i])] += links.count[i] + 1;
  return links;
}

std::string encode_title(std::string_view utf8) {
  bool ascii = true;
  // Any byte at 0x80 or above rules out the plain path. For example, "é" becomes FE FF 00 E9, and
  // malformed UTF-8 is replaced rather than refused.
  for (unsigned char c : utf8) ascii = ascii && c < 0x80;
  if (ascii) return std::string(utf8);
  std::string bytes = "\xFE\xFF";
  for (char16_t unit : utf16_from_utf8(utf8, Malformed::Replace)) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

XyzPlace xyz_for(long long rotate, std::optional<std::array<double, 4>> box) {
  if (!box) return {};
  const auto [x0, y0, x1, y1] = *box;
  // Normalises the rotation into 0 to 359, so -90 counts as 270. Any angle other than 90, 180 or
  // 270 is treated like 0.
  switch (((rotate % 360) + 360) % 360) {
    case 90: return {std::min(x0, x1), std::nullopt};
    case 180: return {std::nullopt, std::min(y0, y1)};
    case 270: return {std::max(x0, x1), std::nullopt};
    // An upright page places its top edge. For the box [0 0 612 792], top is 792 and left is left
    // to the reader.
    default: return {std::nullopt, std::max(y0, y1)};
  }
}

std::variant<Bytes, Failure> write_outline(std::span<const uint8_t> pdf,
                                           std::span<const OutlineItem> items,
                                           const Message& refused) {
  return guarded(refused, [&]() -> std::variant<Bytes, Failure> {
    std::unique_ptr<QPDF> document = read_memory(pdf);
    if (encrypted(*document)) return Failure{refused, "qpdf: the document is encrypted"};
    // Checked before the outline is rebuilt, so the output keeps the input's choice of object
    // streams.
    const bool packed = has_object_streams(*document);
    QPDFObjectHandle catalog = document->getRoot();
    // An empty list drops the outline entirely; the old objects then become unreachable and are
    // not written.
    if (items.empty())
      catalog.removeKey("/Outlines");
    else
      build_outline(*document, catalog, items);
    QPDFWriter writer(*document);
    writer.setOutputMemory();
    writer.setObjectStreamMode(packed ? qpdf_o_generate : qpdf_o_disable);
    writer.setLinearization(false);
    // Streams pass as they came: decoding and compressing them again would
    // cost time and change nothing a reader sees.
    writer.setDecodeLevel(qpdf_dl_none);
    // Only what the trailer reaches is written: the old outline stays behind.
    writer.setPreserveUnreferencedObjects(false);
    // The ID comes from the file's content rather than chance, so the same input and items give
    // the same bytes.
    writer.setDeterministicID(true);
    writer.write();
    return written_bytes(writer);
  });
}

}  // namespace brisvel::qpdf
