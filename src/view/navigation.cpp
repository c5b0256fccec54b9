/*
 * Moves a TabView by changing its current page, scroll offsets, zoom or view mode, then relaying
 * out where the arrangement changed. go_to_page and scroll_view finish with clamp_scroll followed
 * by update_current_page, so the current page is derived from the final scroll. go_to_page is the
 * common path for page jumps; scroll_view applies distances and hands off to go_to_page when a
 * SinglePage scroll with flipping reaches an edge. Zoom commands take an anchor from the old
 * layout before changing the zoom fields and pass it to layout_view_at.
 */
#include "view/navigation.h"

#include <algorithm>

#include "view/page_layout.h"
#include "view/scroll_input.h"
#include "view/view_layout.h"
#include "view/zoom.h"

namespace brisvel {
namespace {

void step_page(TabView& view, const Viewport& viewport, int direction) {
  const uint32_t n = view.page_count();
  if (n == 0) return;
  const int64_t current = view.current_page;
  // The current page of a two-page row is its left page, so stepping by one page
  // would land in the same row and never move.
  const int64_t target = view.view_mode == ViewMode::TwoPages
                             ? (current / 2 + direction) * 2
                             : current + direction;
  // From page 4 or 5 in TwoPages, 2 + 1 gives row 3, page 6; from page 0 backwards the target is
  // -2, which go_to_page clamps to 0.
  go_to_page(view, viewport, target, false);
  // With a one-page layout, go_to_page has already set current_page.
  if (view.layout.single_page) return;
  const auto landed = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, n - 1));
  // Near the end the clamped scroll can leave the target below the page update_current_page chose;
  // taking the target whenever it is visible keeps repeated steps moving.
  if (visible_pages(view.layout, view.scroll_y, view.scroll_y + viewport.height).contains(landed))
    view.current_page = landed;
}

}  // namespace

void go_to_page(TabView& view, const Viewport& viewport, int64_t page, bool align_bottom) {
  const uint32_t n = view.page_count();
  if (n == 0) return;
  // The signed parameter lets callers pass current ± 1 freely; with n > 0, clamping to 0..n-1
  // turns -1 into 0.
  const auto target = static_cast<uint32_t>(std::clamp<int64_t>(page, 0, n - 1));
  if (view.view_mode == ViewMode::SinglePage) {
    // Returning early keeps the scroll unchanged when the page is already shown in a single-page
    // layout.
    if (target == view.current_page && view.layout.single_page) return;
    view.current_page = target;
    layout_view(view, viewport);
    // align_bottom shows the page's lower end, as when flipping backwards; a page shorter than the
    // viewport gets 0.
    view.scroll_y =
        align_bottom ? std::max(view.layout.content_height - viewport.height, 0.0) : 0.0;
  } else {
    // Relays out when the rects do not match the page count or still come from a single-page
    // layout, before rects[target] is read.
    if (view.layout.rects.size() != n || view.layout.single_page) layout_view(view, viewport);
    // Scrolling to the page top less 12 DIP keeps the gap above it visible; at scale 1.5 that is
    // 18 px, and clamp_scroll pulls any negative result back.
    view.scroll_y = view.layout.rects[target].y - dip_px(12, viewport.ui_scale);
  }
  clamp_scroll(view, viewport);
  update_current_page(view, viewport);
}

void scroll_view(TabView& view, const Viewport& viewport, double dx, double dy, bool flip) {
  if (flip && view.view_mode == ViewMode::SinglePage && dy != 0) {
    const int64_t current = view.current_page;
    // Within half a pixel of the bottom counts as at the bottom, absorbing rounding of the clamped
    // scroll; the max with 0 covers a page shorter than the viewport.
    if (dy > 0 &&
        view.scroll_y >= std::max(0.0, view.layout.content_height - viewport.height) - 0.5) {
      // The flip replaces the scroll, so this step's distance is not applied on the new page.
      go_to_page(view, viewport, current + 1, false);
      return;
    }
    if (dy < 0 && view.scroll_y <= 0.5) {
      go_to_page(view, viewport, current - 1, true);
      return;
    }
  }
  view.scroll_x += dx;
  view.scroll_y += dy;
  clamp_scroll(view, viewport);
  update_current_page(view, viewport);
}

void next_page(TabView& view, const Viewport& viewport) { step_page(view, viewport, +1); }
void previous_page(TabView& view, const Viewport& viewport) { step_page(view, viewport, -1); }

void scroll_by_key(TabView& view, const Viewport& viewport, ScrollKey key) {
  const double line = arrow_step(viewport.ui_scale);
  const double page = page_step(viewport.ui_scale, viewport.height);
  // Sideways arrows scroll only content that is really wider than the pane.
  const bool wide = view.view_mode != ViewMode::SinglePage &&
                    view.layout.content_width > viewport.width + 1;
  switch (key) {
    case ScrollKey::Up: return scroll_view(view, viewport, 0, -line, true);
    case ScrollKey::Down: return scroll_view(view, viewport, 0, line, true);
    case ScrollKey::Left:
      return wide ? scroll_view(view, viewport, -line, 0, true) : previous_page(view, viewport);
    case ScrollKey::Right:
      return wide ? scroll_view(view, viewport, line, 0, true) : next_page(view, viewport);
    case ScrollKey::PageUp:
    case ScrollKey::ShiftSpace: return scroll_view(view, viewport, 0, -page, true);
    case ScrollKey::PageDown:
    case ScrollKey::Space: return scroll_view(view, viewport, 0, page, true);
    case ScrollKey::Home: return go_to_page(view, viewport, 0, false);
    case ScrollKey::End:
      go_to_page(view, viewport, int64_t{view.page_count()} - 1, false);
      // Outside SinglePage go_to_page leaves the gap above the last page; the huge downward
      // distance is then cut by clamp_scroll to the bottom of the content.
      if (view.view_mode != ViewMode::SinglePage) scroll_view(view, viewport, 0, 1e9, true);
      return;
  }
}

void set_view_mode(TabView& view, const Viewport& viewport, ViewMode mode) {
  if (mode == view.view_mode) return;
  // Read before the mode and layout change so the same page can be returned to in the new mode.
  const uint32_t remembered = view.current_page;
  view.view_mode = mode;
  view.scroll_x = 0;
  layout_view(view, viewport);
  if (mode != ViewMode::SinglePage) go_to_page(view, viewport, remembered, false);
}

void set_zoom_mode(TabView& view, const Viewport& viewport, ZoomChoice choice) {
  view.zoom_factor = 1.0f;
  switch (choice) {
    case ZoomChoice::FitWidth:
    case ZoomChoice::FitPage:
      view.zoom_mode = choice == ZoomChoice::FitWidth ? ZoomMode::FitWidth : ZoomMode::FitPage;
      layout_view(view, viewport);
      return;
    case ZoomChoice::ActualSize: {
      // The anchor is taken at the viewport centre before zoom_mode changes, so it describes the
      // layout that was on screen.
      const auto anchor = anchor_at(view, viewport.width / 2, viewport.height / 2);
      view.zoom_mode = ZoomMode::Free;
      layout_view_at(view, viewport, anchor);
      return;
    }
  }
}

void zoom_step(TabView& view, const Viewport& viewport, bool zoom_in,
               std::optional<PointD> about) {
  // Without a point the viewport centre is used; anchor_at runs before the zoom fields change, so
  // it describes the old layout.
  const PointD at = about.value_or(PointD{viewport.width / 2, viewport.height / 2});
  const auto anchor = anchor_at(view, at.x, at.y);
  // The next step is computed from view.zoom and stored as zoom_factor under Free mode.
  view.zoom_factor = stepped_zoom(view.zoom, zoom_in);
  view.zoom_mode = ZoomMode::Free;
  layout_view_at(view, viewport, anchor);
}

}  // namespace brisvel
