/*
 * Computes scroll-bar thumb geometry and maps a thumb drag back to a scroll offset. Both axes
 * share place_thumb. A drag first records where the thumb was grabbed with thumb_grab_offset, then
 * converts each pointer position with thumb_drag_scroll against that same thumb.
 */
#include "view/scroll_bars.h"

#include <algorithm>

namespace brisvel {
namespace {

// std::clamp is undefined when lo > hi, which a pane shorter than the minimum
// thumb gives; then the thumb fills the track.
double clamp_low_first(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

ScrollThumb place_thumb(double origin, double track, double visible, double content,
                        double scroll, double ui_scale) {
  // The length is proportional to the visible share, at least 32 DIP and at most the track: a 1000
  // px track showing 1000 of 10000 px gives a 100 px thumb.
  const double length = clamp_low_first(visible * track / content, 32 * ui_scale, track);
  // The fraction of the scrollable range already scrolled. Callers only get here when content
  // exceeds visible by more than 1 px, so the divisor is positive.
  const double t = clamp_low_first(scroll / (content - visible), 0, 1);
  return {origin, track, origin + t * (track - length), length};
}

}  // namespace

std::optional<ScrollThumb> vertical_thumb(double pane_y, double pane_height,
                                          double content_height, double scroll_y,
                                          double ui_scale) {
  // Written as a negation so that a NaN size also yields no thumb.
  if (!(content_height > pane_height + 1)) return std::nullopt;
  return place_thumb(pane_y, pane_height, pane_height, content_height, scroll_y, ui_scale);
}

std::optional<ScrollThumb> horizontal_thumb(double pane_x, double pane_width,
                                            double content_width, double scroll_x,
                                            double ui_scale) {
  if (!(content_width > pane_width + 1)) return std::nullopt;
  const double track = std::max(pane_width - 12 * ui_scale, 1.0);
  return place_thumb(pane_x, track, pane_width, content_width, scroll_x, ui_scale);
}

double thumb_grab_offset(const ScrollThumb& thumb, double pointer) {
  if (thumb.start <= pointer && pointer < thumb.start + thumb.length)
    return pointer - thumb.start;
  return thumb.length / 2;
}

double thumb_drag_scroll(const ScrollThumb& thumb, double pointer, double grab_offset,
                         double content, double viewport) {
  // The divisor is floored at 1, so a thumb that fills its track does not divide by zero. The
  // thumb's leading edge maps onto [0, content - viewport].
  const double t = clamp_low_first((pointer - grab_offset - thumb.track_start) /
                                       std::max(thumb.track_length - thumb.length, 1.0),
                                   0, 1);
  return (content - viewport) * t;
}

}  // namespace brisvel
