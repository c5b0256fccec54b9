// The find bar at the top right of the active tab's pane: its geometry, where
// a long query is shifted to and where the caret sits, and its painting. The
// bar has nothing to click; typing reaches it through the keyboard only. The
// App fills a FindBarView, so all of this is testable without one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/paint.h"
#include "app/palette.h"
#include "gfx/canvas.h"
#include "view/geometry.h"

namespace brisvel {

struct FindBarView {
  // The active tab's pane: in side-by-side view the bar follows the document
  // being searched, not the window.
  RectD viewport;
  std::string query;    // UTF-8; empty shows the placeholder
  std::string counter;  // counter_text(): "", "3 / 10", "…" while searching, "0 / 0"
  // Off while the keys go elsewhere (a prompt over the bar), so the bar never
  // claims input it does not get.
  bool caret = true;
};

// Device pixels; s = the ui scale.
struct FindBarLayout {
  Box border;   // one device pixel larger than the bar on every side
  Box bar;
  Box counter;  // the bar less 14 DIP each side; the counter is right-aligned in it
  Box query;    // the query or placeholder, left of the counter
  double caret_top = 0, caret_bottom = 0;
};

// The bar's outer sizes are whole pixels so its edges stay crisp; the query
// box shrinks by `counter_width`, the counter as the canvas measures it.
FindBarLayout find_bar_layout(const RectD& viewport, double counter_width, double s);

// A query wider than its box is drawn shifted left by `scroll`, so its end and
// the caret stay in view; the caret never leaves the box.
struct FindQueryView {
  double scroll = 0;
  double caret_x = 0;  // client x of the caret line's centre
};
FindQueryView find_query_view(const FindBarLayout& layout, double query_width);

// The caret's rectangle, for the input method to put its window beside.
// `text_width` measures body text as the painter does.
Box find_caret_box(const FindBarView& view, double s,
                   const std::function<double(std::string_view)>& text_width);

// Border, bar, counter, query (clipped to its box) and caret, in that order.
void paint_find_bar(const FindBarView& view, Canvas& canvas, const FrameSize& frame,
                    const Palette& colours);

}  // namespace brisvel
