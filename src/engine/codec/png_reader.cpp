/*
 * Decodes PNG data held in memory through libpng into 8-bit BGRA. read_bytes feeds libpng from a
 * span. decode_png checks the signature and creates the libpng structures inside a heap-held
 * ReadState, then decode arms setjmp and runs the read. Any libpng error reaches on_error, which
 * stores the message in the state and jumps back into decode, which then returns false. The
 * transforms in decode turn every colour type and bit depth into four bytes a pixel.
 */
#include "engine/codec/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace brisvel {
namespace {

// Everything libpng's error path may touch lives here, on the heap, so a
// longjmp back into decode() skips no destructor and leaves no value stale.
struct ReadState {
  std::span<const uint8_t> bytes;
  size_t offset = 0;
  std::string error;
  png_structp png = nullptr;
  png_infop info = nullptr;
  DecodedPicture picture;
  std::vector<png_bytep> rows;

  ~ReadState() {
    // info is null when png_create_info_struct failed, and only the read struct is destroyed then.
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

void on_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  state->error = message ? message : "libpng error";
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, size_t length) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  // offset never exceeds the size, because it only advances after this check, so the subtraction
  // cannot wrap. png_error does not return: it goes through on_error.
  if (state->bytes.size() - state->offset < length) png_error(png, "the file ends early");
  std::memcpy(out, state->bytes.data() + state->offset, length);
  state->offset += length;
}

// Runs the whole read; false with state.error set on any failure. No object
// with a destructor is made in this frame after setjmp.
bool decode(ReadState& state, const PictureLimits& limits) {
  png_structp png = state.png;
  png_infop info = state.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &state, read_bytes);
  // Refused by libpng while it reads the header, before any row exists.
  png_set_user_limits(png, limits.max_side, limits.max_side);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Done in 64 bits so that two sides within max_side cannot wrap the product.
  if (uint64_t{width} * height > limits.max_pixels) {
    state.error = "the picture has more pixels than allowed";
    return false;
  }
  // Palette, low bit depths and tRNS are expanded, and 16-bit samples are cut to 8. Grey becomes
  // RGB, and opaque alpha 0xFF is added where the picture has none. Samples are swapped to B G R,
  // and interlace handling lets png_read_image run every pass.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_tRNS_to_alpha(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  // This must follow the transforms so that the row size reflects them.
  png_read_update_info(png, info);
  const size_t stride = size_t{width} * 4;
  if (png_get_rowbytes(png, info) != stride) {
    state.error = "the rows do not come out as four bytes a pixel";
    return false;
  }
  state.picture.width = width;
  state.picture.height = height;
  state.picture.layout = PixelLayout::Bgra;
  state.picture.pixels.resize(stride * height);
  state.rows.resize(height);
  // The pointers point into pixels, which is not resized again, so they stay valid through
  // png_read_image.
  for (png_uint_32 y = 0; y < height; ++y) state.rows[y] = state.picture.pixels.data() + y * stride;
  png_read_image(png, state.rows.data());
  // This reads the chunks after the image data, so data cut off before the end still fails in
  // read_bytes.
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::variant<DecodedPicture, std::string> decode_png(std::span<const uint8_t> bytes,
                                                     const PictureLimits& limits) {
  constexpr size_t kSignature = 8;
  if (bytes.size() < kSignature || png_sig_cmp(bytes.data(), 0, kSignature) != 0)
    return std::string("not a PNG");
  // Kept on the heap so that its address, given to libpng as both the error pointer and the I/O
  // pointer, stays fixed.
  auto state = std::make_unique<ReadState>();
  state->bytes = bytes;
  state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.get(), on_error, on_warning);
  if (!state->png) return std::string("libpng could not start");
  state->info = png_create_info_struct(state->png);
  if (!state->info) return std::string("libpng could not start");
  // A bad_alloc from the resizes in decode is an ordinary C++ throw, so unwinding through decode
  // is sound.
  try {
    if (!decode(*state, limits)) return std::move(state->error);
  } catch (const std::bad_alloc&) {
    return std::string("the picture does not fit in memory");
  }
  // The ReadState destructor then frees the libpng structures.
  return std::move(state->picture);
}

}  // namespace brisvel
