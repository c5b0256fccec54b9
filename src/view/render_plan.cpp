/*
 * Builds the render list for every layout pass. For each pane it drops bitmaps of pages the
 * document no longer has, finds the visible pages, then asks for base bitmaps followed by detail
 * tiles; thumbnails come last. It also edits the caches as it goes, stamping wanted base bitmaps
 * with this plan's generation and erasing detail tiles and thumbnails that fall out of range.
 * Items RenderState reports as failed are removed at the end, after those cache updates.
 */
#include "view/render_plan.h"

#include <algorithm>
#include <cmath>

#include "view/page_layout.h"
#include "view/render_kind.h"
#include "view/render_sizes.h"
#include "view/zoom.h"

namespace brisvel {
namespace {

// Thumbnails more than this many pages from those in view are erased.
constexpr uint32_t kThumbnailKeep = 80;

struct PagePixels {
  double w = 0, h = 0;
};

// A whole page: clip at the origin, bitmap as large as the page size given.
RenderItem whole_bitmap_item(DocId doc, uint32_t page, PixelSize size, RenderKind kind) {
  return {doc, page, size.w, size.h, 0, 0, size.w, size.h, uint8_t(kind)};
}

// A page left out of a single-page layout is wanted at the size it gets once it
// is shown, so turning to it finds its bitmap ready.
PagePixels display_size(const TabView& view, const Viewport& viewport, uint32_t page) {
  const PageLayout& layout = view.layout;
  // Otherwise the size comes from the zoom that page would have when shown.
  if (!layout.single_page || page == layout.single_index)
    return {layout.rects[page].w, layout.rects[page].h};
  const float zoom = effective_zoom(view.page_sizes, view.view_mode, view.zoom_mode,
                                    view.zoom_factor, page, viewport);
  const double k = pixels_per_point(zoom, viewport.ui_scale);
  return {page_pixels(view.page_sizes[page].w, k), page_pixels(view.page_sizes[page].h, k)};
}

// The pages in view top to bottom, then two on either side of `around`, nearest
// first and the page after before the page before.
std::vector<uint32_t> base_pages(PageRange visible, PageRange around, uint32_t page_count) {
  std::vector<uint32_t> pages;
  for (uint32_t p = visible.first; p < visible.end; ++p) pages.push_back(p);
  // `end` is kept at least `first`. Visible {5, 7} yields 5, 6, then 7, 4, 8, 3; candidates
  // outside the document are skipped.
  const int64_t first = around.first, end = std::max(around.end, around.first);
  for (int64_t candidate : {end, first - 1, end + 1, first - 2})
    if (candidate >= 0 && candidate < page_count) pages.push_back(uint32_t(candidate));
  return pages;
}

void plan_bases(RenderPlan& plan, const PaneRenderInput& pane, PageRange visible,
                uint64_t generation) {
  const TabView& view = *pane.view;
  // In single-page mode the neighbours follow the shown page even when it is scrolled out of view.
  const PageRange around = view.layout.single_page
                               ? PageRange{view.layout.single_index, view.layout.single_index + 1}
                               : visible;
  for (uint32_t page : base_pages(visible, around, view.page_count())) {
    const PagePixels size = display_size(view, pane.viewport, page);
    // Also skips a NaN width.
    if (!(size.w > 0)) continue;
    const RenderItem item =
        whole_bitmap_item(pane.doc, page, base_bitmap_size(size.w, size.h), RenderKind::Base);
    if (auto it = pane.cache->base.find(page); it != pane.cache->base.end()) {
      // Wanted, even at another size: it stays drawable until its replacement arrives.
      it->second.generation = generation;
      if (it->second.fulfils(item)) continue;
    }
    plan.items.push_back(item);
  }
}

void plan_details(RenderPlan& plan, const PaneRenderInput& pane, PageRange visible) {
  const TabView& view = *pane.view;
  BitmapsByPage& details = pane.cache->detail;
  for (uint32_t page = visible.first; page < visible.end; ++page) {
    const PageRect& rect = view.layout.rects[page];
    // Rectangle sides come from page_pixels as whole numbers, so the truncation is exact.
    const auto w = static_cast<uint32_t>(rect.w), h = static_cast<uint32_t>(rect.h);
    // When the base bitmap already has the page's full size, no detail is needed: 1000 x 1400 is
    // 1.4 million pixels, under the limit, and its tile is dropped.
    if (base_bitmap_size(rect.w, rect.h) == PixelSize{w, h}) {
      details.erase(page);
      continue;
    }
    const auto region = detail_region(rect, view.scroll_x, view.scroll_y, pane.viewport.width,
                                      pane.viewport.height);
    if (!region) continue;
    const RenderItem item{pane.doc, page,      w,         h,
                          region->x, region->y, region->w, region->h,
                          uint8_t(RenderKind::Detail)};
    if (auto it = details.find(page); it != details.end() && it->second.fulfils(item)) continue;
    plan.items.push_back(item);
  }
  // Tiles of pages that left view are dropped once all visible pages are planned.
  std::erase_if(details, [&](const auto& entry) { return !visible.contains(entry.first); });
}

void plan_thumbnails(RenderPlan& plan, const ThumbnailRenderInput& input) {
  const std::span<const RectD> rects = input.rects;
  // The rectangles are sorted top to bottom, so this finds the first one whose bottom passes the
  // band's top.
  const auto first = static_cast<uint32_t>(
      std::partition_point(rects.begin(), rects.end(),
                           [&](const RectD& r) { return !(r.bottom() > input.band_top); }) -
      rects.begin());
  uint32_t end = first;
  while (end < rects.size() && rects[end].y < input.band_bottom) ++end;
  // Nothing in view: no requests, and the thumbnail map is left alone.
  if (end == first) return;

  for (uint32_t page = first; page < end; ++page) {
    // Rounded the same way on every plan, so a fractional height does not ask again.
    const PixelSize size{static_cast<uint32_t>(std::max(1.0, std::round(rects[page].w))),
                         static_cast<uint32_t>(std::max(1.0, std::round(rects[page].h)))};
    const RenderItem item = whole_bitmap_item(input.doc, page, size, RenderKind::Thumbnail);
    if (auto it = input.cache->thumbnail.find(page);
        it != input.cache->thumbnail.end() && it->second.fulfils(item))
      continue;
    plan.items.push_back(item);
  }
  const uint32_t last = end - 1;
  std::erase_if(input.cache->thumbnail, [&](const auto& entry) {
    // View 100 to 109 keeps thumbnails 20 through 189.
    return entry.first > last + kThumbnailKeep || entry.first + kThumbnailKeep < first;
  });
}

}  // namespace

RenderPlan plan_renders(RenderState& state, std::span<const PaneRenderInput> panes,
                        const ThumbnailRenderInput* thumbnails) {
  const uint64_t generation = state.begin_plan();
  RenderPlan plan;
  for (const PaneRenderInput& pane : panes) {
    if (!pane.view || !pane.cache) continue;
    const TabView& view = *pane.view;
    const uint32_t n = view.page_count();
    // A layout whose size differs from the page count is skipped.
    if (n == 0 || view.layout.rects.size() != n) continue;
    // Dropped before anything is planned, so no later step finds bitmaps of removed pages.
    pane.cache->drop_pages_from(n);
    const PageRange visible =
        visible_pages(view.layout, view.scroll_y, view.scroll_y + pane.viewport.height);
    plan.visible.push_back({pane.doc, visible});
    plan_bases(plan, pane, visible, generation);
    plan_details(plan, pane, visible);
  }
  if (thumbnails && thumbnails->cache) plan_thumbnails(plan, *thumbnails);
  // Filtered after the caches were updated, so a failed base bitmap still keeps its generation.
  std::erase_if(plan.items, [&](const RenderItem& item) { return state.failed(item); });
  return plan;
}

}  // namespace brisvel
