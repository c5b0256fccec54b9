#include "engine/codec/box_reduce.h"

#include <algorithm>

namespace brisvel {
namespace {

// One source row reduced across: each output sample is the sum of the source
// samples under it, each weighted by its overlap. Source pixel i spans
// [i*nw, (i+1)*nw) and output pixel x spans [x*w, (x+1)*w) in units of
// 1/(w*nw) of the row, so every output sample's weights add up to w.
void reduce_row(const uint8_t* source, uint32_t w, uint32_t nw, int c, std::vector<uint64_t>& row) {
  std::fill(row.begin(), row.end(), 0);
  for (uint32_t i = 0; i < w; ++i) {
    const uint64_t start = uint64_t{i} * nw, end = start + nw;
    const uint64_t x = start / w, boundary = (x + 1) * w;
    const uint64_t first = std::min(end, boundary) - start, second = end - start - first;
    for (int k = 0; k < c; ++k) {
      const uint64_t value = source[size_t{i} * c + k];
      row[x * c + k] += value * first;
      if (second > 0) row[(x + 1) * c + k] += value * second;
    }
  }
}

}  // namespace

PixelSize target_size(uint32_t width, uint32_t height, uint32_t longest) {
  const uint32_t m = std::max(width, height);
  if (m <= longest) return {width, height};
  const auto side = [&](uint32_t s) {
    return std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{s} * longest / m));
  };
  return {side(width), side(height)};
}

std::vector<uint8_t> box_reduce(std::span<const uint8_t> samples, uint32_t w, uint32_t h,
                                int components, uint32_t nw, uint32_t nh) {
  if (nw == 0 || nh == 0 || nw > w || nh > h || components <= 0 ||
      samples.size() != size_t{w} * h * components)
    return {};
  const size_t c = static_cast<size_t>(components);
  const size_t row_len = size_t{nw} * c;
  std::vector<uint8_t> out(row_len * nh);
  std::vector<uint64_t> row(row_len), sum(row_len, 0);
  // Weights across add up to w and weights down to h.
  const uint64_t total = uint64_t{w} * h;
  uint64_t y = 0;  // the output row `sum` collects
  const auto emit = [&] {
    for (size_t k = 0; k < row_len; ++k)
      out[y * row_len + k] = static_cast<uint8_t>((sum[k] + total / 2) / total);
    std::fill(sum.begin(), sum.end(), 0);
    ++y;
  };
  // The same overlap rule down the rows: source row j spans [j*nh, (j+1)*nh)
  // and output row y spans [y*h, (y+1)*h). A source row never spans more than
  // two output rows, as nh <= h.
  for (uint32_t j = 0; j < h; ++j) {
    reduce_row(samples.data() + size_t{j} * w * c, w, nw, components, row);
    const uint64_t start = uint64_t{j} * nh, end = start + nh;
    const uint64_t boundary = (y + 1) * h;
    const uint64_t first = std::min(end, boundary) - start, second = end - start - first;
    for (size_t k = 0; k < row_len; ++k) sum[k] += row[k] * first;
    if (end >= boundary) {
      emit();
      if (second > 0)
        for (size_t k = 0; k < row_len; ++k) sum[k] += row[k] * second;
    }
  }
  return out;
}

}  // namespace brisvel
