// The side panel's geometry as plain numbers: the thumbnail list, the bookmark
// rows, scrolling the list, and where a dragged thumbnail would drop. Sizes
// are device pixels; s is the UI scale. List coordinates run from the top of
// the list area (below the panel's header) before scrolling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/types.h"
#include "view/geometry.h"

namespace brisvel {

enum class SidePanelMode : uint8_t { Pages = 0, Bookmarks = 1, Hidden = 2 };

// The "Side" setting: 1 Pages, 2 Bookmarks, 0 Hidden; anything else is Hidden.
int side_setting_value(SidePanelMode mode);
SidePanelMode side_mode_from_setting(long long value);

inline double side_panel_header(double s) { return dip_px(36, s); }
inline double bookmark_row_height(double s) { return dip_px(28, s); }

struct ThumbLayout {
  // One page area per page, x from the panel's left edge.
  std::vector<RectD> rects;
  double content_height = 0;
};

// Every thumbnail as wide as the panel less 52 DIP, unless the page is so tall
// that its height is held at 2.2 widths; at least 20 DIP high. Each one has a
// 30-DIP strip below it for its page number.
ThumbLayout layout_thumbnails(std::span<const PageSize> pages, double panel_width, double s);

// The page whose thumbnail (with the strip above and below it that belongs
// to it) is at list y.
std::optional<uint32_t> thumbnail_at(const ThumbLayout& layout, double list_y, double s);

// The bookmark row at list y, if there is one.
std::optional<size_t> bookmark_row_at(double list_y, size_t rows, double s);
double bookmark_row_top(size_t row, double s);
double bookmarks_content_height(size_t rows, double s);

// The visible height of the list: the client area less chrome and the header.
double side_list_height(double client_height, double chrome_height, double s);
// The scroll held between 0 and the content's overflow, in whole pixels.
double clamp_side_scroll(double scroll, double content_height, double list_height);
// The scroll that shows the current thumbnail (rect) with room for its number
// below, or `scroll` when it is already in view; clamped either way.
double reveal_current_thumbnail(double scroll, const RectD& current, double content_height,
                                double list_height, double s);

// ---- dragging a thumbnail ----

// The gap a thumbnail dropped at list y goes into: how many thumbnails have
// their middle above y (0 = before the first, N = after the last).
uint32_t drop_gap(const ThumbLayout& layout, double list_y);
// The index the page at `from` takes when dropped into `gap`; none when it
// would not move.
std::optional<uint32_t> drop_target(uint32_t from, uint32_t gap);
// The list y of the bar that marks the gap.
double drop_bar_y(const ThumbLayout& layout, uint32_t gap, double s);
// The pointer moved so far from the press that a press becomes a drag.
bool drag_started(double press_y, double pointer_y, double s);
// The list scrolls by a step when the pointer is near the top of the list
// (within 30 DIP below the header) or the bottom of the client area.
double drag_autoscroll(double pointer_y, double list_top, double client_bottom, double s);

}  // namespace brisvel
