// Scroll-bar thumbs: where they are drawn and how dragging one maps to a scroll
// position. Sizes in DIP are scaled without rounding.
#pragma once

#include <optional>

namespace brisvel {

// Along the bar's axis, in client pixels.
struct ScrollThumb {
  double track_start = 0, track_length = 0;
  double start = 0, length = 0;
};

// None when the content exceeds the pane by 1 pixel or less on that axis.
std::optional<ScrollThumb> vertical_thumb(double pane_y, double pane_height,
                                          double content_height, double scroll_y,
                                          double ui_scale);
// The horizontal track leaves 12 DIP at the right for the vertical bar.
std::optional<ScrollThumb> horizontal_thumb(double pane_x, double pane_width,
                                            double content_width, double scroll_x,
                                            double ui_scale);

// Where on the thumb the pointer holds it: a press on the track centres the thumb
// on the pointer.
double thumb_grab_offset(const ScrollThumb& thumb, double pointer);

// The scroll position the pointer asks for while dragging.
double thumb_drag_scroll(const ScrollThumb& thumb, double pointer, double grab_offset,
                         double content, double viewport);

}  // namespace brisvel
