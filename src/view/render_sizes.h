// The sizes the planner asks the engine for: base bitmaps and detail tiles.
#pragma once

#include <cstdint>
#include <optional>

#include "view/geometry.h"

namespace brisvel {

struct PixelSize {
  uint32_t w = 0, h = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
  uint32_t x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A page displayed at w x h pixels gets a base bitmap of at most 3,000,000 pixels,
// scaled down evenly; a page of extreme shape is scaled further so that neither
// side exceeds the engine's bitmap limit.
PixelSize base_bitmap_size(double w, double h);

// The part of a page (content rectangle `page`) that a pane scrolled to
// (scroll_x, scroll_y) shows, plus 128 px around it, snapped outward to the 256 px
// grid of the page and cut to the page and the engine's bitmap limit. None when
// the page is not in the pane.
std::optional<PixelRect> detail_region(const RectD& page, double scroll_x, double scroll_y,
                                       double pane_width, double pane_height);

}  // namespace brisvel
