// Moving a tab's view: to a page, by a distance, page by page, and the commands
// that change arrangement or zoom. Each leaves scroll clamped and the current
// page updated; the caller then plans renders and repaints.
#pragma once

#include <cstdint>
#include <optional>

#include "view/tab_view.h"

namespace brisvel {

// `page` is clamped to the document (a negative request gives the first page).
// Outside SinglePage one gap stays visible above the page.
void go_to_page(TabView& view, const Viewport& viewport, int64_t page, bool align_bottom);

// With `flip` in SinglePage, scrolling past the bottom (top) edge shows the next
// page from its top (the previous page from its bottom).
void scroll_view(TabView& view, const Viewport& viewport, double dx, double dy, bool flip);

// In TwoPages these step by rows. The page stepped to becomes the current page
// when it is on screen, so stepping also works near the end of a zoomed-out
// document, where the scroll cannot bring the page to the top.
void next_page(TabView& view, const Viewport& viewport);
void previous_page(TabView& view, const Viewport& viewport);

enum class ScrollKey : uint8_t {
  Up, Down, Left, Right, PageUp, PageDown, Space, ShiftSpace, Home, End,
};
// One scroll key on a view. Left and Right turn pages unless the content is
// wider than the viewport; End shows the very bottom of the last page except
// in SinglePage, where the last page shows from its top.
void scroll_by_key(TabView& view, const Viewport& viewport, ScrollKey key);

void set_view_mode(TabView& view, const Viewport& viewport, ViewMode mode);

enum class ZoomChoice { FitWidth, FitPage, ActualSize };
void set_zoom_mode(TabView& view, const Viewport& viewport, ZoomChoice choice);

// About a viewport point (relative to the viewport's top-left), or its centre.
void zoom_step(TabView& view, const Viewport& viewport, bool zoom_in,
               std::optional<PointD> about = std::nullopt);

}  // namespace brisvel
