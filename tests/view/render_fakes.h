// A stand-in for the engine and the UI's bitmaps: every wished item is "rendered"
// at once into a bitmap that only knows its size.
#pragma once

#include <memory>
#include <vector>

#include "view/render_plan.h"
#include "view/render_state.h"
#include "view/view_layout.h"

namespace brisvel::testing_view {

struct FakeBitmap {
  uint32_t w = 0, h = 0;
};

inline BitmapHandle fake_bitmap(const RenderItem& item) {
  return std::make_shared<FakeBitmap>(FakeBitmap{item.bitmap_width, item.bitmap_height});
}

// One tab in one pane.
struct OnePane {
  OnePane(std::vector<PageSize> sizes, ViewMode mode, ZoomMode zoom_mode, Viewport vp,
          float zoom_factor = 1.0f)
      : viewport(vp) {
    view.page_sizes = std::move(sizes);
    view.view_mode = mode;
    view.zoom_mode = zoom_mode;
    view.zoom_factor = zoom_factor;
    layout_view(view, viewport);
  }

  RenderPlan plan(const ThumbnailRenderInput* thumbnails = nullptr) {
    const PaneRenderInput pane{doc, &view, viewport, &cache};
    return plan_renders(state, {&pane, 1}, thumbnails);
  }

  void render(const std::vector<RenderItem>& items) {
    for (const RenderItem& item : items) {
      rendered.push_back(item);
      state.file_result(cache, item, fake_bitmap(item));
    }
  }

  // Plan, render everything wished, and again, until nothing is wished. Returns
  // the number of plans that wished something, or -1 when it never settles.
  int settle(const ThumbnailRenderInput* thumbnails = nullptr, int limit = 10) {
    for (int round = 0; round < limit; ++round) {
      const RenderPlan p = plan(thumbnails);
      if (p.items.empty()) return round;
      render(p.items);
    }
    return -1;
  }

  DocId doc = 1;
  Viewport viewport;
  TabView view;
  TabRenderCache cache;
  RenderState state;
  std::vector<RenderItem> rendered;
};

}  // namespace brisvel::testing_view
