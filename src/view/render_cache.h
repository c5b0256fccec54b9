// The page bitmaps one tab holds: base bitmaps of whole pages, detail tiles of the
// visible part of large pages, and thumbnails, each keyed by page index. The image
// itself is opaque here; the UI keeps whatever it draws from.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

#include "protocol/documents.h"

namespace brisvel {

using BitmapHandle = std::shared_ptr<const void>;

struct CachedBitmap {
  BitmapHandle image;
  // The full page size the bitmap was rendered for.
  uint32_t page_width = 0, page_height = 0;
  // The part of that page the bitmap covers; width x height is its pixel size.
  uint32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
  // The last plan that still wanted it (base bitmaps), or the plan current when it arrived.
  uint64_t generation = 0;
  // The page changed since it was rendered: still drawn, but rendered again.
  bool stale = false;

  uint64_t bytes() const { return uint64_t(width) * height * 4; }
  // Rendered for a page displayed at this size; the painter draws such a bitmap
  // 1:1, any other base stretched, and no other detail tile at all.
  bool made_for(uint32_t w, uint32_t h) const { return page_width == w && page_height == h; }
  // Nothing to render for `item`: this bitmap is it, and up to date.
  bool fulfils(const RenderItem& item) const;
};

using BitmapsByPage = std::unordered_map<uint32_t, CachedBitmap>;

struct TabRenderCache {
  BitmapsByPage base, detail, thumbnail;

  void mark_stale(std::span<const uint32_t> pages);
  void mark_all_stale();
  // After pages were removed from the document.
  void drop_pages_from(uint32_t page_count);
};

}  // namespace brisvel
