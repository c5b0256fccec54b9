/*
 * Turns page sizes in points into device-pixel rectangles, in one of three view modes, and answers
 * which pages meet a vertical band or a given height. place_pages fills a PageLayout with the
 * rectangles, the column count, the content size and the single-page fields. visible_pages and
 * page_at read that layout back through binary searches over rows, which rely on rows being
 * ordered by y. Rows are derived from `columns`, so place_pages sets it before counting rows. Both
 * query functions check `single_page` before touching rows, since a single-page layout returns
 * before `columns` is set.
 */
#include "view/page_layout.h"

#include <algorithm>
#include <cmath>

namespace brisvel {
namespace {

// Ceiling division, so a short last row still counts: 5 pages in 2 columns gives (5 + 1) / 2 = 3
// rows. `columns` must be nonzero.
uint32_t row_count(const PageLayout& layout) {
  const auto n = static_cast<uint32_t>(layout.rects.size());
  return (n + layout.columns - 1) / layout.columns;
}

// Half-open range clipped to the page count, so the last row may hold fewer pages: row 2 of 5
// pages in 2 columns is {4, 5}.
PageRange row_pages(const PageLayout& layout, uint32_t row) {
  const uint32_t first = row * layout.columns;
  return {first, std::min<uint32_t>(first + layout.columns,
                                    static_cast<uint32_t>(layout.rects.size()))};
}

// Rows are ordered by y even when the pages inside a two-page row are not, so the
// searches run over rows and then look at the at most two pages of one row.
template <class RowPredicate>
uint32_t first_row_where(const PageLayout& layout, RowPredicate holds) {
  // Lower-bound search: the predicate must be false for a prefix of rows and true after it.
  // Returns the row count when no row holds.
  uint32_t lo = 0, hi = row_count(layout);
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (holds(row_pages(layout, mid)))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

template <class PageValue>
double row_max(const PageLayout& layout, PageRange row, PageValue value) {
  // Rows from row_pages with a row below the row count are never empty, so `rect[first]` exists.
  double m = value(layout.rects[row.first]);
  for (uint32_t p = row.first + 1; p < row.end; ++p) m = std::max(m, value(layout.rects[p]));
  return m;
}

}  // namespace

// 96 / 72 turns points into pixels at 96 per inch: zoom 1 at ui_scale 1.5 gives 2.0 pixels per
// point.
double pixels_per_point(float zoom, double ui_scale) { return ui_scale * zoom * 96.0 / 72.0; }

double page_pixels(float points, double px_per_point) {
  const double v = std::round(double(points) * px_per_point);
  // Written as `v >= 1` so a NaN fails the test and also yields 1; 0.3 points at 1 px/pt rounds to
  // 0 and becomes 1.
  return v >= 1 ? v : 1;
}

PageLayout place_pages(std::span<const PageSize> sizes, ViewMode mode, uint32_t current,
                       float zoom, const Viewport& viewport) {
  PageLayout out;
  const auto n = static_cast<uint32_t>(sizes.size());
  // Every page gets a value-initialized rectangle first; pages a single-page layout leaves out
  // keep it.
  out.rects.assign(n, PageRect{});
  const double k = pixels_per_point(zoom, viewport.ui_scale);
  const double gap = dip_px(12, viewport.ui_scale);
  const double view_width = viewport.width;
  if (n == 0) {
    // Content height keeps its default here; only the width is forced to at least the viewport.
    out.content_width = std::max(view_width, 1.0);
    return out;
  }

  if (mode == ViewMode::SinglePage) {
    // A `current` past the end shows the last page.
    const uint32_t shown = std::min(current, n - 1);
    const double w = page_pixels(sizes[shown].w, k), h = page_pixels(sizes[shown].h, k);
    out.single_page = true;
    out.single_index = shown;
    out.content_width = std::max({view_width, w + 2 * gap, 1.0});
    out.content_height = std::max(h + 2 * gap, 1.0);
    // The page is centred in the content width with one gap above: view 1000, page 600 wide, gap
    // 12 gives x = 200, y = 12.
    out.rects[shown] = {std::round((out.content_width - w) * 0.5), gap, w, h};
    return out;
  }

  // Must precede row_count, which divides by `columns`.
  out.columns = mode == ViewMode::TwoPages ? 2 : 1;
  const uint32_t rows = row_count(out);
  // Width of each row's pages (with the gap between a pair), for centring once
  // the content width is known.
  std::vector<double> row_widths(rows);
  double top = gap;
  double widest_row = 0;
  for (uint32_t row = 0; row < rows; ++row) {
    const PageRange pages = row_pages(out, row);
    double row_height = 0;
    for (uint32_t p = pages.first; p < pages.end; ++p) {
      out.rects[p].w = page_pixels(sizes[p].w, k);
      out.rects[p].h = page_pixels(sizes[p].h, k);
      row_height = std::max(row_height, out.rects[p].h);
    }
    double x = 0;
    for (uint32_t p = pages.first; p < pages.end; ++p) {
      PageRect& r = out.rects[p];
      r.x = x;
      // The shorter page of a pair is centred vertically within the row's height.
      r.y = top + std::round((row_height - r.h) * 0.5);
      x += r.w + gap;
    }
    // `x` ends with one gap past the last page, which is taken back: widths 400 and 500 with gap
    // 12 leave x = 924 and a row width of 912.
    row_widths[row] = x - gap;
    widest_row = std::max(widest_row, row_widths[row] + 2 * gap);
    top += row_height + gap;
  }
  // The content width is only known after every row is measured, so the horizontal centring waits
  // for the second pass.
  out.content_width = std::max({view_width, widest_row, 1.0});
  out.content_height = std::max(top, 1.0);  // the last row's bottom plus one gap
  for (uint32_t row = 0; row < rows; ++row) {
    // Content 1000 and row 912 give a shift of 44.
    const double shift = std::round((out.content_width - row_widths[row]) * 0.5);
    const PageRange pages = row_pages(out, row);
    for (uint32_t p = pages.first; p < pages.end; ++p) out.rects[p].x += shift;
  }
  return out;
}

PageRange visible_pages(const PageLayout& layout, double top, double bottom) {
  // An inverted, zero-height or NaN band yields the empty range.
  if (layout.rects.empty() || !(top < bottom)) return {};
  if (layout.single_page) {
    const PageRect& r = layout.rects[layout.single_index];
    if (r.y < bottom && top < r.bottom()) return {layout.single_index, layout.single_index + 1};
    return {};
  }
  const auto bottom_of = [](const PageRect& r) { return r.bottom(); };
  // Negating y lets row_max pick the smallest top of a row.
  const auto neg_top_of = [](const PageRect& r) { return -r.y; };

  const uint32_t rows = row_count(layout);
  const uint32_t first_row = first_row_where(
      layout, [&](PageRange row) { return row_max(layout, row, bottom_of) > top; });
  if (first_row == rows) {
    const auto n = static_cast<uint32_t>(layout.rects.size());
    // The band lies below every page: an empty range placed at the page count.
    return {n, n};
  }
  // Within the found row, skip a page of a pair whose bottom does not reach past `top`; the row
  // maximum guarantees one that does.
  uint32_t first = row_pages(layout, first_row).first;
  while (!(layout.rects[first].bottom() > top)) ++first;

  // The first row whose every page starts at or below `bottom`; the row before it
  // holds the last page that starts above.
  const uint32_t after_row = first_row_where(
      layout, [&](PageRange row) { return -row_max(layout, row, neg_top_of) >= bottom; });
  if (after_row == 0) return {first, first};
  const PageRange last_row = row_pages(layout, after_row - 1);
  // Step back past a page of the row that starts at or below `bottom`; the row's smallest top
  // guarantees one that starts above.
  uint32_t last = last_row.end - 1;
  while (!(layout.rects[last].y < bottom)) --last;
  // The band falls entirely in a gap between rows, so nothing is visible.
  if (last < first) return {first, first};
  return {first, last + 1};
}

uint32_t page_at(const PageLayout& layout, double y) {
  const auto n = static_cast<uint32_t>(layout.rects.size());
  // No pages: 0 equals the page count.
  if (n == 0) return 0;
  if (layout.single_page) return layout.single_index;
  // A one-pixel band gives the page covering y, if any.
  const PageRange hit = visible_pages(layout, y, y + 1);
  if (!hit.empty()) return hit.first;
  const auto top_of = [](const PageRect& r) { return r.y; };
  const uint32_t row = first_row_where(
      layout, [&](PageRange pages) { return row_max(layout, pages, top_of) >= y; });
  // y is below every page's top, so the last page answers.
  if (row == row_count(layout)) return n - 1;
  uint32_t p = row_pages(layout, row).first;
  while (!(layout.rects[p].y >= y)) ++p;
  return p;
}

}  // namespace brisvel
