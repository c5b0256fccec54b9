/*
 * Builds a document of identical pages and scrolls it from the top down. Each pass runs the real
 * planner and files every planned item at once as rendered. It also records which pages are
 * visible, counts renders, enforces the base budget and tracks peak cache bytes. After the scroll,
 * up to four extra passes test whether planning stops asking for items.
 */
#include "view/scroll_rehearsal.h"

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_set>

#include "view/base_budget.h"
#include "view/navigation.h"
#include "view/render_plan.h"
#include "view/scroll_input.h"
#include "view/view_layout.h"

namespace brisvel {
namespace {

bool at_end(const TabView& view, const Viewport& viewport) {
  // In single-page mode, reaching the bottom is not the end: the last page must also be the
  // current one.
  const bool bottom = view.scroll_y >= view.layout.content_height - viewport.height;
  if (view.view_mode == ViewMode::SinglePage)
    return bottom && view.current_page + 1 >= view.page_count();
  return bottom;
}

}  // namespace

TabView rehearsal_view(const ScrollRehearsal& setup) {
  TabView view;
  view.page_sizes.assign(setup.page_count, setup.page_size);
  view.view_mode = setup.view_mode;
  view.zoom_mode = setup.zoom_mode;
  view.zoom_factor = setup.zoom_factor;
  layout_view(view, setup.viewport);
  return view;
}

RehearsalReport rehearse_scroll(const ScrollRehearsal& setup) {
  TabView view = rehearsal_view(setup);
  const Viewport& viewport = setup.viewport;
  const double step =
      setup.step > 0 ? setup.step : wheel_distance(-120, viewport.ui_scale);

  RenderState state;
  TabRenderCache cache;
  TabRenderCache* caches[] = {&cache};
  const PaneRenderInput pane{1, &view, viewport, &cache};
  // Rendering is not what is measured: every result shares one image.
  const BitmapHandle image = std::make_shared<int>(0);

  RehearsalReport report;
  std::unordered_set<uint32_t> shown;
  std::set<std::tuple<uint32_t, uint32_t, uint32_t>> rendered_bases;
  // Returns whether the plan asked for anything; the settle loop relies on this.
  const auto pass = [&] {
    ++report.passes;
    const RenderPlan plan = plan_renders(state, {&pane, 1}, nullptr);
    for (const PaneVisibility& v : plan.visible)
      for (uint32_t p = v.pages.first; p < v.pages.end; ++p) shown.insert(p);
    for (const RenderItem& item : plan.items) {
      // Every result not filed as Base counts here, including thumbnails and ignored items.
      if (state.file_result(cache, item, image) == Filed::Base) {
        ++report.base_renders;
        // Keyed by page and bitmap size, so rendering a page again at a new size is not a repeat.
        if (!rendered_bases.emplace(item.page, item.bitmap_width, item.bitmap_height).second)
          ++report.repeated_base_renders;
      } else {
        ++report.detail_renders;
      }
    }
    enforce_base_budget(caches, state.generation());
    report.peak_base_bytes = std::max(report.peak_base_bytes, base_bytes(caches));
    uint64_t detail_bytes = 0;
    for (const auto& [page, bitmap] : cache.detail) detail_bytes += bitmap.bytes();
    report.peak_detail_bytes = std::max(report.peak_detail_bytes, detail_bytes);
    return !plan.items.empty();
  };

  while (true) {
    pass();
    if (at_end(view, viewport)) break;
    const double before = view.scroll_y;
    const uint32_t page_before = view.current_page;
    scroll_view(view, viewport, 0, step, true);
    // A step that moves neither the offset nor the page ends the loop, even if at_end disagrees.
    if (view.scroll_y == before && view.current_page == page_before) break;
  }
  // A plan that still wishes something after everything wished was rendered would
  // mean the planner and the cache disagree.
  report.settled = false;
  // settled stays false if all four extra passes still produced items.
  for (int extra = 0; extra < 4 && !report.settled; ++extra) report.settled = !pass();
  report.pages_shown = shown.size();
  return report;
}

}  // namespace brisvel
