// Painting the whole frame from App state, through the Canvas only.
#pragma once

#include <vector>

#include "gfx/canvas.h"

namespace brisvel {

class App;
struct RectF;

struct FrameSize {
  double width = 0, height = 0;  // device pixels
  double scale = 1;              // ui scale: device pixels per DIP
};

void paint_frame(App& app, Canvas& canvas, const FrameSize& frame);

// Display-point rectangles on a page drawn at `page` on screen, whose width is
// `points_wide` display points: search hits, the selection.
void paint_page_rects(Canvas& canvas, const std::vector<RectF>& rects, const Box& page,
                      double points_wide, Rgba colour);

}  // namespace brisvel
