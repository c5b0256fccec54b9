// The object-level half of redaction: what the page's content held is gone
// once PDFium has replaced it by a picture, but a file also keeps things the
// page only points to, and those are removed here when the file is written.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "engine/diagnostics.h"

namespace brisvel::qpdf {

// Writes `pdf` again as rewrite_reachable_objects does, after removing from
// each page of `redacted` (indices in page order) its /Thumb picture and its
// /PieceInfo data, and removing every form field that only the redacted pages
// showed: a field none of whose widgets is on a page any more, with a widget
// that named a redacted page as its own (or named none). The values and
// appearances of such fields are cleared as well, so nothing that still
// refers to them (a structure tree) carries them into the file. Fields that
// still show on another page keep their value: it is not hidden there.
std::variant<Bytes, Failure> rewrite_redacted(std::span<const uint8_t> pdf,
                                              const std::set<uint32_t>& redacted,
                                              const Message& refused);

}  // namespace brisvel::qpdf
