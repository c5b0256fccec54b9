/*
 * Works out the zoom a layout uses and the zoom-in/out step. Free mode takes the stored factor;
 * fit modes divide the usable pane, width less one gap per column plus one and height less two
 * gaps, by the reference page size in pixels at 96 per inch times the UI scale. Fit-page takes the
 * smaller of fit-width and fit-height, and effective_zoom's results all pass through clamp_zoom.
 */
#include "view/zoom.h"

#include <algorithm>
#include <cmath>

namespace brisvel {
namespace {

// Zero, negative and NaN sizes count as 1 point.
double at_least_one(double v) { return v >= 1 ? v : 1; }

// SinglePage fits only the current page; other modes take the widest page so every page fits,
// skipping NaN widths.
double reference_width(std::span<const PageSize> sizes, ViewMode mode, uint32_t current) {
  if (mode == ViewMode::SinglePage) return sizes[current].w;
  double widest = 0;
  for (const PageSize& size : sizes)
    if (!std::isnan(size.w)) widest = std::max(widest, double(size.w));
  return widest;
}

// Fit page must fit every page shown beside the current one: in a two-page row
// a taller neighbour would otherwise be cut off.
double reference_height(std::span<const PageSize> sizes, ViewMode mode, uint32_t current) {
  double tallest = at_least_one(sizes[current].h);
  // current ^ 1 is the other page of a two-page row: 4 pairs with 5, and 5 with 4.
  const size_t partner = current ^ 1u;
  if (mode == ViewMode::TwoPages && partner < sizes.size())
    tallest = std::max(tallest, at_least_one(sizes[partner].h));
  return tallest;
}

}  // namespace

float clamp_zoom(double zoom) {
  // The negated test also sends NaN to kMinZoom.
  if (!(zoom >= kMinZoom)) return kMinZoom;
  if (zoom > kMaxZoom) return kMaxZoom;
  return static_cast<float>(zoom);
}

float effective_zoom(std::span<const PageSize> sizes, ViewMode mode, ZoomMode zoom_mode,
                     float zoom_factor, uint32_t current, const Viewport& viewport) {
  // With no pages there is nothing to fit, so the fit modes fall back to 1.0.
  if (zoom_mode == ZoomMode::Free || sizes.empty()) {
    return clamp_zoom(zoom_mode == ZoomMode::Free ? double(zoom_factor) : 1.0);
  }
  current = std::min<uint32_t>(current, static_cast<uint32_t>(sizes.size() - 1));
  const double s = viewport.ui_scale;
  const double gap = 12 * s;
  const double columns = mode == ViewMode::TwoPages ? 2 : 1;
  const double px_per_pt = 96 * s / 72;

  // Pane 1000 px at scale 1, Continuous, widest page 612 pt: (1000 - 24) / (612 * 96 / 72) = 976 /
  // 816, about 1.196.
  const double fit_width = std::max(viewport.width - (columns + 1) * gap, 50.0) /
                           (at_least_one(reference_width(sizes, mode, current)) * columns *
                            px_per_pt);
  if (zoom_mode == ZoomMode::FitWidth) return clamp_zoom(fit_width);
  const double fit_height = std::max(viewport.height - 2 * gap, 50.0) /
                            (px_per_pt * reference_height(sizes, mode, current));
  return clamp_zoom(std::min(fit_width, fit_height));
}

float stepped_zoom(float zoom, bool zoom_in) {
  const double old_zoom = zoom;
  const double new_zoom = zoom_in ? old_zoom * 1.1 : old_zoom / 1.1;
  // Stops are tested in ascending order; a step in from 0.48 would reach 0.528 and lands on 0.5
  // instead.
  for (double stop : {0.5, 1.0, 2.0, 4.0, 8.0}) {
    if ((old_zoom < stop && new_zoom > stop) || (old_zoom > stop && new_zoom < stop))
      return static_cast<float>(stop);
  }
  return clamp_zoom(new_zoom);
}

}  // namespace brisvel
