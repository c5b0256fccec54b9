// The page metrics the UI lays pages out with, as sent after a change that
// may touch every page (order, boxes, a reload).
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/documents.h"

namespace brisvel {

class OpContext;

// The quarter turns of the first kReportedRotations pages; 0 for a page that
// does not load. Loaded from the last down, so the page cache is left holding
// the first pages, the ones a view of a fresh document shows.
std::vector<uint8_t> first_rotations(OpContext& context, DocId doc);

// DocumentChanged with every page's size, the first pages' rotations and the
// undo depth. Null-safe: a document that is gone gives no sizes.
DocumentChanged page_metrics_changed(OpContext& context, DocId doc, uint32_t undo_depth);

}  // namespace brisvel
