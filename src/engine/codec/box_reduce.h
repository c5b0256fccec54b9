// Making a picture smaller by area averaging: every new pixel is the mean of
// the part of the old picture it covers, fractional edges weighted by how much
// of them it covers. Plain samples in, plain samples out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brisvel {

struct PixelSize {
  uint32_t width = 0, height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The size a picture is brought down to so its longer side is at most
// `longest`: both sides scaled by longest / max(w, h) and rounded down in
// 32-bit unsigned arithmetic, each raised to 1 when it came out 0. A picture
// already within `longest` keeps its size. 2550 x 3300 gives 1390 x 1800.
PixelSize target_size(uint32_t width, uint32_t height, uint32_t longest);

// `samples` (w x h pixels of `components` bytes, rows packed) reduced to
// nw x nh. Empty when the sizes do not fit: no side may grow or be 0, and
// the sample count must be w x h x components. Holds one reduced row of sums
// besides the result, whatever the source size.
std::vector<uint8_t> box_reduce(std::span<const uint8_t> samples, uint32_t w, uint32_t h,
                                int components, uint32_t nw, uint32_t nh);

}  // namespace brisvel
