// Page rectangles in content pixels, and which pages meet a vertical band.
#pragma once

#include <span>

#include "view/tab_view.h"

namespace brisvel {

// Device pixels per point at this zoom.
double pixels_per_point(float zoom, double ui_scale);

// A page side in whole device pixels, at least 1 (a NaN or empty side gives 1).
double page_pixels(float points, double px_per_point);

// Pages stacked (Continuous), paired in rows (TwoPages) or only the current page
// (SinglePage), with a gap of 12 DIP around them, centred horizontally.
PageLayout place_pages(std::span<const PageSize> sizes, ViewMode mode, uint32_t current,
                       float zoom, const Viewport& viewport);

// Pages whose rectangles meet the band top < y < bottom: from the first page whose
// bottom lies below `top` to the last page whose top lies above `bottom`. Binary
// search, row by row, so two-page rows with pages of different heights are exact.
PageRange visible_pages(const PageLayout& layout, double top, double bottom);

// The page a content height y belongs to: the first page meeting (y, y + 1); in a
// gap the first page below it, below the last page the last page; in a single-page
// layout the page laid out. Page count when there are no pages.
uint32_t page_at(const PageLayout& layout, double y);

}  // namespace brisvel
