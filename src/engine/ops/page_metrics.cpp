/*
 * Gathers the page sizes and first rotations of an open document into one DocumentChanged, loading
 * pages through the context's page cache.
 */
#include "engine/ops/page_metrics.h"

#include <algorithm>

#include "engine/ops/context.h"

namespace brisvel {

std::vector<uint8_t> first_rotations(OpContext& context, DocId doc) {
  DocumentEntry* entry = context.document(doc);
  if (!entry) return {};
  std::vector<uint8_t> turns(std::min(entry->page_count(), kReportedRotations), 0);
  // Counts down from the last index to 0; `i-- > 0` stops before the unsigned index wraps.
  for (uint32_t i = static_cast<uint32_t>(turns.size()); i-- > 0;)
    if (FPDF_PAGE page = context.page(doc, i))
      turns[i] = static_cast<uint8_t>(context.lib().FPDFPage_GetRotation(page) & 3);
  return turns;
}

DocumentChanged page_metrics_changed(OpContext& context, DocId doc, uint32_t undo_depth) {
  DocumentChanged changed{doc, true, undo_depth, std::nullopt, std::nullopt};
  if (DocumentEntry* entry = context.document(doc)) {
    changed.page_sizes = entry->all_sizes();
    changed.rotations = first_rotations(context, doc);
  }
  return changed;
}

}  // namespace brisvel
