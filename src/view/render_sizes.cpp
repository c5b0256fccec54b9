/*
 * Sizes the bitmaps a page needs. A base bitmap is scaled down uniformly until it fits the pixel
 * limit and the maximum side. A detail region is the visible part of a page plus a margin, snapped
 * outward to a 256 pixel grid and clipped to the page and to the maximum side.
 */
#include "view/render_sizes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "view/render_kind.h"

namespace brisvel {
namespace {

constexpr double kDetailMargin = 128;
constexpr double kDetailGrid = 256;

uint32_t scaled_side(double side, double c) {
  const double v = std::round(side * c);
  // Rounded, then kept between 1 pixel and the maximum side.
  return static_cast<uint32_t>(std::clamp(v, 1.0, double(kMaxBitmapSide)));
}

// [lo, hi) of one axis in page pixels.
std::pair<double, double> detail_span(double scroll, double page_origin, double visible,
                                      double page_side) {
  // Scroll 1000, page at 200, 600 visible and margin 128 give lo = floor(672 / 256) x 256 = 512
  // and hi = ceil(1528 / 256) x 256 = 1536.
  double lo = std::floor((scroll - page_origin - kDetailMargin) / kDetailGrid) * kDetailGrid;
  double hi =
      std::ceil((scroll + visible - page_origin + kDetailMargin) / kDetailGrid) * kDetailGrid;
  lo = std::clamp(lo, 0.0, page_side);
  hi = std::clamp(hi, 0.0, page_side);
  // The limit is a multiple of the grid, so the far edge stays on it.
  return {lo, std::min(hi, lo + kMaxBitmapSide)};
}

}  // namespace

PixelSize base_bitmap_size(double w, double h) {
  w = std::max(w, 1.0);
  h = std::max(h, 1.0);
  // The square root keeps the aspect ratio: 2000 x 3000 is 6 million pixels, so c = 0.707 gives
  // 1414 x 2121.
  const double c = std::min({1.0, std::sqrt(kBasePixelLimit / std::max(w * h, 1.0)),
                             kMaxBitmapSide / w, kMaxBitmapSide / h});
  return {scaled_side(w, c), scaled_side(h, c)};
}

std::optional<PixelRect> detail_region(const RectD& page, double scroll_x, double scroll_y,
                                       double pane_width, double pane_height) {
  const auto [x0, x1] = detail_span(scroll_x, page.x, pane_width, page.w);
  const auto [y0, y1] = detail_span(scroll_y, page.y, pane_height, page.h);
  // The page lies wholly outside the pane plus margin on one axis.
  if (x0 >= x1 || y0 >= y1) return std::nullopt;
  return PixelRect{static_cast<uint32_t>(x0), static_cast<uint32_t>(y0),
                   static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0)};
}

}  // namespace brisvel
