/*
 * Turns wheel deltas, key presses and drag positions into scroll distances, and gathers fractional
 * wheel deltas into whole zoom steps.
 */
#include "view/scroll_input.h"

#include <algorithm>
#include <cmath>

namespace brisvel {

double wheel_distance(double delta, double ui_scale) { return delta / -120.0 * 96.0 * ui_scale; }

double arrow_step(double ui_scale) { return 60 * ui_scale; }

double page_step(double ui_scale, double viewport_height) {
  const double line = arrow_step(ui_scale);
  return std::max(line, viewport_height - line);
}

double drag_edge_scroll(double y, double pane_top, double pane_bottom, double ui_scale) {
  const double band = 24 * ui_scale;
  // A pane too low for two bands scrolls towards the nearer edge only.
  const double middle = (pane_top + pane_bottom) / 2;
  if (y < std::min(pane_top + band, middle)) return -band;
  if (y >= std::max(pane_bottom - band, middle)) return band;
  return 0;
}

int WheelZoom::add(double delta) {
  const double sum = rest_ + delta;
  // trunc rounds toward zero, so a sum of -150 gives -1 step and keeps -30; the remainder keeps
  // the sum's sign.
  const double steps = std::trunc(sum / 120.0);
  rest_ = sum - 120.0 * steps;
  return static_cast<int>(steps);
}

}  // namespace brisvel
