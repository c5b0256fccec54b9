/*
 * Decodes JPEG data held in memory through libjpeg, reading the header first so the size and
 * colour space can be checked before any pixel memory is allocated. A Decompressor owns the
 * library state for one call. read_header and read_rows each arm their own setjmp, so an error
 * inside libjpeg returns false from that function and the Decompressor is still destroyed
 * normally. Pictures stored as CMYK or YCCK are decoded one row at a time into a side buffer and
 * converted to the requested layout. note_warning flags data that ends early, and read_rows turns
 * that flag into a failure.
 */
#include "engine/codec/jpeg_reader.h"

#include "engine/codec/jpeg_errors.h"

// jerror.h names the warning for data that ends early.
#include <jerror.h>

namespace brisvel {

namespace jpeg {

void note_warning(j_common_ptr info, int level) {
  // Negative levels are warnings.
  if (level >= 0) return;  // trace messages
  ++info->err->num_warnings;
  // msg_code holds the code of the message being emitted. The cast relies on base being the first
  // member of Errors.
  if (info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<Errors*>(info->err)->ended_early = true;
}

}  // namespace jpeg

namespace {

JpegColour colour_of(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE: return JpegColour::Gray;
    case JCS_YCbCr: return JpegColour::YCbCr;
    case JCS_RGB: return JpegColour::Rgb;
    case JCS_CMYK: return JpegColour::Cmyk;
    case JCS_YCCK: return JpegColour::Ycck;
    // JCS_UNKNOWN and any other space land here, and decode_jpeg refuses Other.
    default: return JpegColour::Other;
  }
}

// One decompressor; the functions that call into libjpeg arm their own jump
// and take it by reference, so this object's destructor is never skipped.
struct Decompressor {
  jpeg_decompress_struct info{};
  jpeg::Errors errors{};
  // Set only after jpeg_create_decompress returns, so a jump taken before that point leaves
  // nothing for the destructor to destroy.
  bool created = false;

  Decompressor() = default;
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

bool read_header(Decompressor& d, std::span<const uint8_t> bytes) {
  // The error manager must be in place before jpeg_create_decompress, because creation itself can
  // report an error.
  d.info.err = jpeg::quiet_errors(d.errors);
  // A nonzero return means leave() jumped back here. The caller's Decompressor then cleans up.
  if (setjmp(d.errors.jump)) return false;
  jpeg_create_decompress(&d.info);
  d.created = true;
  // The library reads the span in place, so the bytes must outlive every later call on `d`.
  jpeg_mem_src(&d.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // TRUE demands an image, so a stream holding only tables counts as a failure.
  return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

JpegHeader header_of(const jpeg_decompress_struct& info) {
  JpegHeader header;
  header.width = info.image_width;
  header.height = info.image_height;
  header.components = info.num_components;
  // This is the stored colour space as libjpeg infers it from the markers, not the output space.
  header.colour = colour_of(info.jpeg_color_space);
  header.adobe_marker = info.saw_Adobe_marker != 0;
  return header;
}

// CMYK ink, as stored or inverted, to the asked layout. Plain multiplication
// by the white left after each ink: what a reader without colour management
// shows.
void cmyk_to_layout(const uint8_t* cmyk, uint32_t width, bool inverted, uint8_t* out,
                    PixelLayout layout) {
  for (uint32_t x = 0; x < width; ++x, cmyk += 4) {
    // Non-inverted example: cyan 255, magenta 0, yellow 0 and black 0 give k = 255 and r, g, b =
    // 0, 255, 255.
    auto white_left = [&](uint8_t stored) { return inverted ? stored : 255 - stored; };
    const unsigned k = white_left(cmyk[3]);
    // The product is at most 255 * 255, and dividing by 255 keeps the result within a byte.
    const auto r = static_cast<uint8_t>(white_left(cmyk[0]) * k / 255);
    const auto g = static_cast<uint8_t>(white_left(cmyk[1]) * k / 255);
    const auto b = static_cast<uint8_t>(white_left(cmyk[2]) * k / 255);
    switch (layout) {
      case PixelLayout::Gray:
        *out++ = static_cast<uint8_t>((77u * r + 150u * g + 29u * b + 128) >> 8);
        break;
      case PixelLayout::Rgb:
        *out++ = r, *out++ = g, *out++ = b;
        break;
      case PixelLayout::Bgra:
        *out++ = b, *out++ = g, *out++ = r, *out++ = 255;
        break;
    }
  }
}

J_COLOR_SPACE output_space(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Gray: return JCS_GRAYSCALE;
    case PixelLayout::Rgb: return JCS_RGB;
    case PixelLayout::Bgra: return JCS_EXT_BGRA;
  }
  // Reached only for a value outside the enum.
  return JCS_UNKNOWN;
}

// Decodes every row into `out`; `cmyk_row` (width * 4 bytes) is given for
// pictures stored as CMYK or YCCK, which libjpeg hands over as CMYK only.
bool read_rows(Decompressor& d, PixelLayout layout, uint8_t* out, uint8_t* cmyk_row) {
  if (setjmp(d.errors.jump)) return false;
  // out_color_space must be set before jpeg_start_decompress. When YCCK is asked for as CMYK,
  // libjpeg does the YCCK to CMYK conversion itself.
  d.info.out_color_space = cmyk_row ? JCS_CMYK : output_space(layout);
  jpeg_start_decompress(&d.info);
  const uint32_t width = d.info.output_width;
  const size_t stride = static_cast<size_t>(width) * bytes_per_pixel(layout);
  // The output buffer was sized from the header, so any scaling or change in component count is
  // refused rather than written past.
  if (width != d.info.image_width || d.info.output_height != d.info.image_height ||
      d.info.output_components != (cmyk_row ? 4 : bytes_per_pixel(layout)))
    return false;
  const bool inverted = d.info.saw_Adobe_marker != 0;
  while (d.info.output_scanline < d.info.output_height) {
    // output_scanline is the index of the next row. Row 3 of a 100-pixel-wide BGRA picture starts
    // at 3 * 400 = 1200.
    uint8_t* target = out + d.info.output_scanline * stride;
    JSAMPROW row = cmyk_row ? cmyk_row : target;
    if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
    if (cmyk_row) cmyk_to_layout(cmyk_row, width, inverted, target, layout);
  }
  jpeg_finish_decompress(&d.info);
  // A premature end is only a warning to libjpeg, which pads the rest, so it is turned into a
  // failure here.
  return !d.errors.ended_early;
}

}  // namespace

std::optional<JpegHeader> read_jpeg_header(std::span<const uint8_t> bytes) {
  Decompressor d;
  // The header is copied out before `d` is destroyed on return.
  if (!read_header(d, bytes)) return std::nullopt;
  return header_of(d.info);
}

std::variant<DecodedPicture, std::string> decode_jpeg(std::span<const uint8_t> bytes,
                                                      PixelLayout layout,
                                                      const PictureLimits& limits) {
  Decompressor d;
  if (!read_header(d, bytes)) return std::string("not a JPEG libjpeg can read");
  const JpegHeader header = header_of(d.info);
  if (header.width == 0 || header.height == 0) return std::string("a JPEG without pixels");
  // The multiplication is done in 64 bits so it cannot wrap. 16000 x 16000 passes the side limit
  // of 16384 but makes 256,000,000 pixels, which is over the 100,000,000 default.
  if (header.width > limits.max_side || header.height > limits.max_side ||
      uint64_t{header.width} * header.height > limits.max_pixels)
    return "a JPEG of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
           " pixels, over the limit";
  const bool cmyk = header.colour == JpegColour::Cmyk || header.colour == JpegColour::Ycck;
  // cmyk_to_layout reads four bytes a pixel, so CMYK or YCCK with any other component count is
  // refused.
  if (header.colour == JpegColour::Other || (cmyk && header.components != 4))
    return "a JPEG with " + std::to_string(header.components) + " components of no known colour";

  DecodedPicture picture;
  picture.width = header.width;
  picture.height = header.height;
  picture.layout = layout;
  picture.pixels.resize(static_cast<size_t>(header.width) * header.height *
                        bytes_per_pixel(layout));
  // Left empty for other colour spaces, in which case read_rows gets nullptr and writes straight
  // into the output.
  std::vector<uint8_t> cmyk_row(cmyk ? static_cast<size_t>(header.width) * 4 : 0);
  // `d` is still alive here, so ended_early tells a truncated file apart from damaged data.
  if (!read_rows(d, layout, picture.pixels.data(), cmyk ? cmyk_row.data() : nullptr))
    return std::string(d.errors.ended_early ? "the JPEG data ends before the picture does"
                                            : "the JPEG data is damaged");
  return picture;
}

}  // namespace brisvel
