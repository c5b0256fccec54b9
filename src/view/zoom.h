// The zoom a layout uses: fit-width, fit-page or the free factor, and the
// stepped zoom of the zoom-in and zoom-out commands.
#pragma once

#include <span>

#include "view/tab_view.h"

namespace brisvel {

// Into kMinZoom..kMaxZoom; NaN becomes kMinZoom.
float clamp_zoom(double zoom);

// Fit zooms never work with less than 50 px of space, so a tiny pane still gets
// a usable page. `current` is clamped to the last page.
float effective_zoom(std::span<const PageSize> sizes, ViewMode mode, ZoomMode zoom_mode,
                     float zoom_factor, uint32_t current, const Viewport& viewport);

// One step of x1.1 in or out. Crossing 0.5, 1, 2, 4 or 8 stops on it; starting
// exactly on a stop leaves it, or zooming in from 1.0 would never get past 1.0.
float stepped_zoom(float zoom, bool zoom_in);

}  // namespace brisvel
