#include "engine/codec/picture_writer.h"

#include <csetjmp>

#include <png.h>

#include "engine/codec/jpeg_errors.h"

namespace brisvel {
namespace {

constexpr int kJpegQuality = 90;

bool write_jpeg(std::FILE* file, const BgrxPicture& picture) {
  jpeg_compress_struct info{};
  jpeg::Errors errors{};
  info.err = jpeg::quiet_errors(errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = picture.width;
  info.image_height = picture.height;
  // libjpeg-turbo takes BGRx rows and converts them to RGB itself.
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(picture.width) * 4;
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPLE*>(picture.pixels.data() + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// libpng, like libjpeg, reports errors through a callback that must not
// return; it leaves through longjmp back into the encoder function, which
// therefore keeps no C++ object with a destructor alive across setjmp.

[[noreturn]] void leave_png(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void keep_png_quiet(png_structp, png_const_charp) {}

bool write_png(std::FILE* file, const BgrxPicture& picture) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, leave_png, keep_png_quiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows come as B, G, R, x: swap to RGB and drop the fourth byte on the way out.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  const size_t stride = static_cast<size_t>(picture.width) * 4;
  for (uint32_t y = 0; y < picture.height; ++y)
    png_write_row(png, picture.pixels.data() + y * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_picture(std::FILE* file, const BgrxPicture& picture, PictureCodec codec) {
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height * 4)
    return false;
  return codec == PictureCodec::Jpeg ? write_jpeg(file, picture) : write_png(file, picture);
}

}  // namespace brisvel
