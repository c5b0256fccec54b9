/*
 * Files each rendered result into its tab cache's base, detail or thumbnail map by render kind,
 * and keeps the set of items that could not be rendered. Every page change clears the whole set,
 * so failed items can be planned again. Closing a document drops only that document's entries.
 */
#include "view/render_state.h"

namespace brisvel {

bool has_bitmap(const PageRendered& event) {
  const RenderItem& item = event.item;
  // The buffer must hold exactly four bytes per pixel: a 10 x 20 bitmap needs 800 bytes, and any
  // other length counts as no bitmap.
  return item.bitmap_width > 0 && item.bitmap_height > 0 &&
         event.pixels.size() == size_t(item.bitmap_width) * item.bitmap_height * 4;
}

Filed RenderState::file_result(TabRenderCache& cache, const RenderItem& item,
                               BitmapHandle image) {
  const auto kind = render_kind(item);
  // An item with no render kind is neither cached nor recorded as failed.
  if (!kind) return Filed::Ignored;
  if (!image) {
    failed_.insert(item);
    return Filed::Failed;
  }
  // The bitmap is stamped with the generation of the current plan.
  CachedBitmap bitmap{std::move(image), item.page_width_px, item.page_height_px, item.clip_x,
                      item.clip_y, item.bitmap_width, item.bitmap_height, generation_, false};
  switch (*kind) {
    case RenderKind::Base:
      cache.base.insert_or_assign(item.page, std::move(bitmap));
      return Filed::Base;
    case RenderKind::Detail:
      cache.detail.insert_or_assign(item.page, std::move(bitmap));
      return Filed::Detail;
    case RenderKind::Thumbnail:
      cache.thumbnail.insert_or_assign(item.page, std::move(bitmap));
      return Filed::Thumbnail;
  }
  // Reached only if kind holds a value outside the listed enumerators.
  return Filed::Ignored;
}

bool RenderState::base_failed(DocId doc, uint32_t page) const {
  // The set holds the few items that failed since the last change: a scan is enough.
  for (const RenderItem& item : failed_)
    if (item.doc == doc && item.page == page && render_kind(item) == RenderKind::Base) return true;
  return false;
}

void RenderState::pages_changed(TabRenderCache& cache, std::span<const uint32_t> pages) {
  cache.mark_stale(pages);
  failed_.clear();
}

void RenderState::document_closed(DocId doc) {
  std::erase_if(failed_, [&](const RenderItem& item) { return item.doc == doc; });
}

void RenderState::all_pages_changed(TabRenderCache& cache) {
  cache.mark_all_stale();
  failed_.clear();
}

}  // namespace brisvel
