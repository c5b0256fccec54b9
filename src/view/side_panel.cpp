/*
 * Lays out the thumbnail column and bookmark rows in list coordinates, and maps list positions
 * back to thumbnails, rows and drop gaps. It also clamps the list's scroll. layout_thumbnails
 * emits rectangles in ascending y, which the partition_point searches in thumbnail_at and drop_gap
 * depend on.
 */
#include "view/side_panel.h"

#include <algorithm>
#include <cmath>

namespace brisvel {

int side_setting_value(SidePanelMode mode) {
  switch (mode) {
    case SidePanelMode::Pages: return 1;
    case SidePanelMode::Bookmarks: return 2;
    case SidePanelMode::Hidden: return 0;
  }
  return 0;
}

SidePanelMode side_mode_from_setting(long long value) {
  if (value == 1) return SidePanelMode::Pages;
  if (value == 2) return SidePanelMode::Bookmarks;
  return SidePanelMode::Hidden;
}

ThumbLayout layout_thumbnails(std::span<const PageSize> pages, double panel_width, double s) {
  ThumbLayout layout;
  layout.rects.reserve(pages.size());
  // For example, a 300 px panel at s = 1 gives 248 px, and a 595 x 842 page then gets height
  // round(248 * 842 / 595) = 351.
  const double full = std::round(panel_width - 52 * s);
  const double lowest = 20 * s, highest = 2.2 * full;
  const double strip = dip_px(30, s);
  double y = dip_px(10, s);
  for (const PageSize& page : pages) {
    // A non-finite size counts as 0, which drops the thumbnail to the minimum height.
    const double pw = std::isfinite(page.w) ? page.w : 0;
    const double ph = std::isfinite(page.h) ? page.h : 0;
    double h = std::round(full * ph / std::max(pw, 1.0));
    h = std::min(std::max(h, lowest), highest);
    double w = full;
    // The width is narrowed to keep the page's shape only when the height was capped, and never
    // below 8 px.
    if (h >= highest) w = std::max(8.0, std::round(pw * h / std::max(ph, 1.0)));
    layout.rects.push_back({std::round((panel_width - w) / 2), y, w, h});
    y += h + strip;
  }
  layout.content_height = y;
  return layout;
}

std::optional<uint32_t> thumbnail_at(const ThumbLayout& layout, double list_y, double s) {
  // Rectangles go down the list in order: find the first whose zone reaches
  // past y, then check that it starts above it.
  auto it = std::partition_point(layout.rects.begin(), layout.rects.end(), [&](const RectD& r) {
    // A thumbnail's zone ends 24 DIP below it, inside its number strip; the check after the search
    // allows 6 DIP above its top.
    return r.y + r.h + 24 * s <= list_y;
  });
  if (it == layout.rects.end() || list_y < it->y - 6 * s) return std::nullopt;
  return static_cast<uint32_t>(it - layout.rects.begin());
}

double bookmark_row_top(size_t row, double s) {
  return 6 * s + static_cast<double>(row) * bookmark_row_height(s);
}

std::optional<size_t> bookmark_row_at(double list_y, size_t rows, double s) {
  const double row = std::floor((list_y - 6 * s) / bookmark_row_height(s));
  if (!(row >= 0) || row >= static_cast<double>(rows)) return std::nullopt;
  return static_cast<size_t>(row);
}

double bookmarks_content_height(size_t rows, double s) {
  return 12 * s + static_cast<double>(rows) * bookmark_row_height(s);
}

double side_list_height(double client_height, double chrome_height, double s) {
  return std::max(1.0, client_height - chrome_height) - side_panel_header(s);
}

double clamp_side_scroll(double scroll, double content_height, double list_height) {
  const double most = std::max(content_height - list_height, 0.0);
  // Applying the lower bound first sends a list taller than its content to 0.
  return std::round(std::min(most, std::max(scroll, 0.0)));
}

double reveal_current_thumbnail(double scroll, const RectD& current, double content_height,
                                double list_height, double s) {
  // Scrolls when the top is above the view, or the bottom plus 40 DIP of number room is below it;
  // the thumbnail then sits a third of the way down the list.
  if (current.y < scroll || current.y + current.h + 40 * s > scroll + list_height)
    scroll = current.y - list_height / 3;
  return clamp_side_scroll(scroll, content_height, list_height);
}

uint32_t drop_gap(const ThumbLayout& layout, double list_y) {
  auto it = std::partition_point(layout.rects.begin(), layout.rects.end(),
                                 [&](const RectD& r) { return r.y + r.h / 2 < list_y; });
  return static_cast<uint32_t>(it - layout.rects.begin());
}

std::optional<uint32_t> drop_target(uint32_t from, uint32_t gap) {
  // Removing the page closes its slot, so gaps after it shift down by one: from 2, gap 5 gives 4,
  // while gaps 2 and 3 leave it in place.
  const uint32_t to = gap > from ? gap - 1 : gap;
  if (to == from) return std::nullopt;
  return to;
}

double drop_bar_y(const ThumbLayout& layout, uint32_t gap, double s) {
  if (layout.rects.empty()) return 0;
  // The bar sits 16 DIP above the thumbnail the gap precedes; past the last thumbnail it sits 24
  // DIP below it.
  if (gap < layout.rects.size()) return layout.rects[gap].y - 16 * s;
  const RectD& last = layout.rects.back();
  return last.y + last.h + 24 * s;
}

bool drag_started(double press_y, double pointer_y, double s) {
  return std::fabs(pointer_y - press_y) > 6 * s;
}

double drag_autoscroll(double pointer_y, double list_top, double client_bottom, double s) {
  const double band = 30 * s;
  // The top band is tested first, so when the two bands overlap the list scrolls up.
  if (pointer_y < list_top + band) return -band;
  if (pointer_y > client_bottom - band) return band;
  return 0;
}

}  // namespace brisvel
