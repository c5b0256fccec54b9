// The render wish list: after every layout pass, which bitmaps the view wants that
// the caches do not hold. The list replaces the engine's whole list, so work for a
// view that is gone is never done.
#pragma once

#include <span>
#include <vector>

#include "protocol/documents.h"
#include "view/render_cache.h"
#include "view/render_state.h"
#include "view/tab_view.h"

namespace brisvel {

// One pane showing a Ready tab. `viewport` is the pane's size and the UI scale.
struct PaneRenderInput {
  DocId doc = 0;
  const TabView* view = nullptr;
  Viewport viewport;
  TabRenderCache* cache = nullptr;
};

// The active tab's thumbnails, while the side panel lists pages.
struct ThumbnailRenderInput {
  DocId doc = 0;
  // One rectangle per page, top to bottom, in the list's own coordinates.
  std::span<const RectD> rects;
  // The part of the list in view.
  double band_top = 0, band_bottom = 0;
  TabRenderCache* cache = nullptr;
};

struct PaneVisibility {
  DocId doc = 0;
  PageRange pages;
};

struct RenderPlan {
  // Front first: per pane base bitmaps then detail tiles, thumbnails last.
  std::vector<RenderItem> items;
  // The pages each pane shows, for page-text requests and retention.
  std::vector<PaneVisibility> visible;
};

// Also applies the retention rules: detail tiles of pages out of view, detail tiles
// a page no longer needs, thumbnails more than 80 pages from those in view, and
// bitmaps of pages the document no longer has are dropped. Base bitmaps that are
// wanted get the new generation, which protects them from the budget.
RenderPlan plan_renders(RenderState& state, std::span<const PaneRenderInput> panes,
                        const ThumbnailRenderInput* thumbnails);

}  // namespace brisvel
