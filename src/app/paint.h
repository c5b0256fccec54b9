// Painting the whole frame from App state, through the Canvas only.
#pragma once

#include "gfx/canvas.h"

namespace brisvel {

class App;

struct FrameSize {
  double width = 0, height = 0;  // device pixels
  double scale = 1;              // ui scale: device pixels per DIP
};

void paint_frame(App& app, Canvas& canvas, const FrameSize& frame);

}  // namespace brisvel
