/*
 * Holds and maintains the page bitmaps of one tab. for_each_cache applies one operation to the
 * base, detail and thumbnail maps alike, and fulfils compares a bitmap field by field with a
 * render request.
 */
#include "view/render_cache.h"

namespace brisvel {
namespace {

// A new map in TabRenderCache must be added here, or marking and dropping will skip it.
void for_each_cache(TabRenderCache& cache, auto&& action) {
  action(cache.base);
  action(cache.detail);
  action(cache.thumbnail);
}

}  // namespace

bool CachedBitmap::fulfils(const RenderItem& item) const {
  // A stale bitmap never fulfils, so it is requested again while it is still drawn.
  return !stale && page_width == item.page_width_px && page_height == item.page_height_px &&
         x == item.clip_x && y == item.clip_y && width == item.bitmap_width &&
         height == item.bitmap_height;
}

void TabRenderCache::mark_stale(std::span<const uint32_t> pages) {
  for_each_cache(*this, [&](BitmapsByPage& bitmaps) {
    // Pages absent from a map are ignored.
    for (uint32_t page : pages)
      if (auto it = bitmaps.find(page); it != bitmaps.end()) it->second.stale = true;
  });
}

void TabRenderCache::mark_all_stale() {
  for_each_cache(*this, [](BitmapsByPage& bitmaps) {
    for (auto& [page, bitmap] : bitmaps) bitmap.stale = true;
  });
}

void TabRenderCache::drop_pages_from(uint32_t page_count) {
  for_each_cache(*this, [&](BitmapsByPage& bitmaps) {
    // Indexes are zero-based: a document cut from 10 pages to 8 loses the entries of pages 8 and
    // 9.
    std::erase_if(bitmaps, [&](const auto& entry) { return entry.first >= page_count; });
  });
}

}  // namespace brisvel
