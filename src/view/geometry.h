// Plain geometry of the document view. Content and screen coordinates are in
// device pixels and held as double: a long document at high zoom is taller than
// a float can count in whole pixels.
#pragma once

#include <cmath>
#include <cstdint>

namespace brisvel {

struct PointD {
  double x = 0, y = 0;
  friend bool operator==(const PointD&, const PointD&) = default;
};

struct RectD {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  friend bool operator==(const RectD&, const RectD&) = default;
};

// Half-open range of page indexes.
struct PageRange {
  uint32_t first = 0, end = 0;
  bool empty() const { return end <= first; }
  bool contains(uint32_t page) const { return page >= first && page < end; }
  friend bool operator==(const PageRange&, const PageRange&) = default;
};

// Design sizes are device-independent pixels. std::round keeps halves away from
// zero, so 38 DIP at scale 1.75 is 67 px, not the 66 that half-to-even gives.
inline double dip_px(double dip, double ui_scale) { return std::round(dip * ui_scale); }

}  // namespace brisvel
