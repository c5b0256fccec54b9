// App-wide render bookkeeping: the plan generation, the items that could not be
// rendered, and filing each rendered result into its tab's cache.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_set>

#include "protocol/documents.h"
#include "view/render_cache.h"
#include "view/render_kind.h"

namespace brisvel {

enum class Filed { Base, Detail, Thumbnail, Failed, Ignored };

// Whether a PageRendered carries a whole bitmap. The engine answers an item it
// could not render with no pixels.
bool has_bitmap(const PageRendered& event);

class RenderState {
 public:
  uint64_t generation() const { return generation_; }
  // Called by the planner at the start of every plan.
  uint64_t begin_plan() { return ++generation_; }

  // Files a result under its kind, replacing the page's entry. A null image (no
  // pixels, or the UI could not make a bitmap of them) marks the item failed: it is
  // not asked for again until the document changes.
  Filed file_result(TabRenderCache& cache, const RenderItem& item, BitmapHandle image);

  bool failed(const RenderItem& item) const { return failed_.contains(item); }
  // The page's whole-page bitmap could not be made at some size: without an older
  // picture it is painted as paper with a short state text.
  bool base_failed(DocId doc, uint32_t page) const;

  // The pages' bitmaps stay on screen, marked stale, until their new renders
  // arrive; thumbnails and detail tiles included.
  void pages_changed(TabRenderCache& cache, std::span<const uint32_t> pages);
  void all_pages_changed(TabRenderCache& cache);
  // The document's tab closed: its failures are forgotten with it.
  void document_closed(DocId doc);

 private:
  uint64_t generation_ = 0;
  std::unordered_set<RenderItem, RenderItemHash> failed_;
};

}  // namespace brisvel
