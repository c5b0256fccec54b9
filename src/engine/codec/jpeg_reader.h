// JPEG pictures decoded from memory, for images a user inserts and for image
// streams a document carries. The size is read from the header and checked
// against limits before any pixel memory is taken, so a file that declares
// 60000 x 60000 costs nothing; every failure is a value with its cause.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace brisvel {

// How decoded pixels are laid out: one byte of grey, R G B, or B G R A with
// alpha 255 (the order PDFium's bitmaps take).
enum class PixelLayout : uint8_t { Gray, Rgb, Bgra };

constexpr int bytes_per_pixel(PixelLayout layout) {
  return layout == PixelLayout::Gray ? 1 : layout == PixelLayout::Rgb ? 3 : 4;
}

// The colour space the picture is stored in.
enum class JpegColour : uint8_t { Gray, YCbCr, Rgb, Cmyk, Ycck, Other };

struct JpegHeader {
  uint32_t width = 0, height = 0;
  int components = 0;
  JpegColour colour = JpegColour::Other;
  // An APP14 marker: CMYK stored by such writers is inverted (255 = no ink).
  bool adobe_marker = false;
};

struct PictureLimits {
  uint32_t max_side = 16384;
  uint64_t max_pixels = 100'000'000;
};

struct DecodedPicture {
  uint32_t width = 0, height = 0;
  PixelLayout layout = PixelLayout::Bgra;
  std::vector<uint8_t> pixels;  // rows of width * bytes_per_pixel(layout), no padding
};

// The header alone; absent when the bytes are not a JPEG libjpeg can read.
std::optional<JpegHeader> read_jpeg_header(std::span<const uint8_t> bytes);

// Decodes `bytes` into `layout`, converting from whatever colour space the
// picture is stored in (CMYK and YCCK included). Fails, with the cause, on
// bytes that are not a JPEG, a size over `limits`, or data that ends early.
std::variant<DecodedPicture, std::string> decode_jpeg(std::span<const uint8_t> bytes,
                                                      PixelLayout layout,
                                                      const PictureLimits& limits = {});

}  // namespace brisvel
