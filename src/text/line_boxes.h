// The one rule by which character boxes become line rectangles. Plain data
// only, so the UI's selection code draws exactly what the engine's markup and
// find hits draw.
#pragma once

#include <algorithm>
#include <vector>

#include "protocol/text.h"

namespace brisvel {

// Adds one character box to the rectangles of a run of text. The box joins the
// last rectangle when the two overlap vertically by more than half the smaller
// height, so a line stays one rectangle even with a superscript in it; otherwise
// it starts a new one. Only the last rectangle grows: a line interrupted by a box
// elsewhere continues as a new rectangle. Boxes with w <= 0 or h <= 0 are skipped.
// Selection, markup and find hits all draw with this one rule.
inline void add_line_box(std::vector<RectF>& rects, const CharBox& box) {
  if (!(box.w > 0) || !(box.h > 0)) return;
  if (!rects.empty()) {
    RectF& last = rects.back();
    const float overlap = std::min(last.y + last.h, box.y + box.h) - std::max(last.y, box.y);
    if (overlap > 0.5f * std::min(last.h, box.h)) {
      const float left = std::min(last.x, box.x), top = std::min(last.y, box.y);
      const float right = std::max(last.x + last.w, box.x + box.w);
      const float bottom = std::max(last.y + last.h, box.y + box.h);
      last = {left, top, right - left, bottom - top};
      return;
    }
  }
  rects.push_back({box.x, box.y, box.w, box.h});
}

}  // namespace brisvel
