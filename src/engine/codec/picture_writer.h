// JPEG and PNG files from BGRx page pictures, and JPEG data in memory from
// grey or RGB samples. The encoders read the pixels row by row as they are,
// so a 16000 x 16000 page never needs a second copy.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

namespace brisvel {

enum class PictureCodec : uint8_t { Jpeg, Png };

// BGRx pixels, four bytes each, rows `width * 4` bytes apart.
struct BgrxPicture {
  std::span<const uint8_t> pixels;
  uint32_t width = 0, height = 0;
};

// JPEG: baseline, quality 90 with the standard tables, 8-bit RGB (4:2:0).
// PNG: 8-bit RGB (colour type 2), no alpha. The encoders' complaints are
// swallowed; false when encoding or writing to `file` failed. The caller
// flushes and closes `file`.
bool write_picture(std::FILE* file, const BgrxPicture& picture, PictureCodec codec);

// 8-bit samples, `components` (1: grey, 3: RGB) bytes per pixel, rows packed.
struct SamplePicture {
  std::span<const uint8_t> samples;
  uint32_t width = 0, height = 0;
  int components = 0;
};

// A baseline JPEG of `picture` at `quality` (1 to 100; the standard tables
// scaled by the usual quality rule), grey or RGB as the picture is. Nothing
// when the picture is empty, its sample count is wrong or libjpeg gives up.
std::optional<std::vector<uint8_t>> encode_jpeg(const SamplePicture& picture, int quality);

}  // namespace brisvel
