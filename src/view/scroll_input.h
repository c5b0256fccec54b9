// Distances of wheel notches and scroll keys, and the Ctrl+wheel zoom steps.
#pragma once

namespace brisvel {

// 120 units are one notch of 96 DIP; a positive delta scrolls up (or left).
double wheel_distance(double delta, double ui_scale);

// Arrow keys move 60 DIP (not rounded); Page Up/Down and Space a viewport less
// one arrow step, never less than one arrow step.
double arrow_step(double ui_scale);
double page_step(double ui_scale, double viewport_height);

// Precision touchpads send fractions of a notch; the rest is kept for the next
// event so five deltas of 24 make exactly one zoom step.
class WheelZoom {
 public:
  // Whole zoom steps to take now: positive zooms in.
  int add(double delta);
  double rest() const { return rest_; }

 private:
  double rest_ = 0;
};

}  // namespace brisvel
