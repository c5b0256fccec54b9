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

int WheelZoom::add(double delta) {
  const double sum = rest_ + delta;
  const double steps = std::trunc(sum / 120.0);
  rest_ = sum - 120.0 * steps;
  return static_cast<int>(steps);
}

}  // namespace brisvel
