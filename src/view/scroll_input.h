// Distances of wheel notches and scroll keys, and the Ctrl+wheel zoom steps.
#pragma once

namespace brisvel {

// 120 units are one notch of 96 DIP; a positive delta scrolls up (or left).
double wheel_distance(double delta, double ui_scale);

// Arrow keys move 60 DIP (not rounded); Page Up/Down and Space a viewport less
// one arrow step, never less than one arrow step.
double arrow_step(double ui_scale);
double page_step(double ui_scale, double viewport_height);

// The modifier keys held while the wheel turns.
struct WheelModifiers {
  bool ctrl = false, alt = false, shift = false;
};
// Ctrl zooms only with Alt up: Ctrl+Alt is left to scrolling (and to the desktop).
inline bool wheel_zooms(WheelModifiers held) { return held.ctrl && !held.alt; }

// A selection dragged within 24 DIP of the pane's top or bottom edge (or past
// it) scrolls the view by those 24 DIP on each move: up (negative) near the
// top, down near the bottom, 0 elsewhere.
double drag_edge_scroll(double y, double pane_top, double pane_bottom, double ui_scale);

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
