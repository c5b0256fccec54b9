// Writing the document outline from the side panel's list of bookmarks, as
// qpdf objects: titles go in as string objects, never as PDF syntax.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "engine/diagnostics.h"
#include "protocol/documents.h"

namespace brisvel::qpdf {

// The links of the outline built from a pre-order list of depths. Indexes
// name items; -1 is the root as a parent and "none" elsewhere.
struct OutlineLinks {
  std::vector<int> parent, first, last, prev, next;
  // Items in the subtree below each item.
  std::vector<int> count;
  int first_top = -1, last_top = -1;
  friend bool operator==(const OutlineLinks&, const OutlineLinks&) = default;
};

// An item's parent is the nearest earlier item of smaller depth, so a jump of
// several levels makes a child of the item above, not of a missing level.
OutlineLinks build_tree(std::span<const uint32_t> depths);

// A title's bytes as the PDF string: the bytes themselves when all are ASCII,
// otherwise UTF-16BE behind the byte-order mark FE FF.
std::string encode_title(std::string_view utf8);

// Where a destination puts the page's top-left corner as the reader shows it:
// the box is [x0 y0 x1 y1] in any corner order, `rotate` the page's /Rotate.
// Absent values are written as null (the reader keeps its own).
struct XyzPlace {
  std::optional<double> left, top;
  friend bool operator==(const XyzPlace&, const XyzPlace&) = default;
};
XyzPlace xyz_for(long long rotate, std::optional<std::array<double, 4>> box);

// `pdf` written again with its outline made of `items` (pages already
// normalised, so none is -1), or without one when the list is empty; the old
// outline objects are left behind. An item with a source keeps what its
// original carried besides title and page: its colour and style, and its
// action when that was not a link to a page of this document. Objects go in
// object streams when the input had any. `refused` is the message on failure.
std::variant<Bytes, Failure> write_outline(std::span<const uint8_t> pdf,
                                           std::span<const OutlineItem> items,
                                           const Message& refused);

}  // namespace brisvel::qpdf
