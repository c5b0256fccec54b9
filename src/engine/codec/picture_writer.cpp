#include "engine/codec/picture_writer.h"

#include <csetjmp>
#include <cstdlib>

#include <png.h>

#include "engine/codec/jpeg_errors.h"

namespace brisvel {
namespace {

constexpr int kJpegQuality = 90;

// Rows to compress and how libjpeg is to read them.
struct JpegInput {
  const uint8_t* pixels = nullptr;
  uint32_t width = 0, height = 0;
  int components = 0;
  J_COLOR_SPACE space = JCS_UNKNOWN;
  int quality = 0;
};

// One baseline compression with the standard tables into the destination
// `attach` sets up; false when libjpeg gave up. Whatever the destination
// allocated stays with the caller's `destination`, also after a failure.
bool compress_jpeg(const JpegInput& input, void (*attach)(j_compress_ptr, void*),
                   void* destination) {
  jpeg_compress_struct info{};
  jpeg::Errors errors{};
  info.err = jpeg::quiet_errors(errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  attach(&info, destination);
  info.image_width = input.width;
  info.image_height = input.height;
  info.input_components = input.components;
  info.in_color_space = input.space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, input.quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(input.width) * static_cast<size_t>(input.components);
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPLE*>(input.pixels + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

void attach_file(j_compress_ptr info, void* file) {
  jpeg_stdio_dest(info, static_cast<std::FILE*>(file));
}

bool write_jpeg(std::FILE* file, const BgrxPicture& picture) {
  // libjpeg-turbo takes BGRx rows and converts them to RGB itself.
  return compress_jpeg({picture.pixels.data(), picture.width, picture.height, 4, JCS_EXT_BGRX,
                        kJpegQuality},
                       attach_file, file);
}

struct MemoryDestination {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

void attach_memory(j_compress_ptr info, void* destination) {
  auto* memory = static_cast<MemoryDestination*>(destination);
  jpeg_mem_dest(info, &memory->buffer, &memory->size);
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

std::optional<std::vector<uint8_t>> encode_jpeg(const SamplePicture& picture, int quality) {
  if (picture.width == 0 || picture.height == 0 ||
      (picture.components != 1 && picture.components != 3) ||
      picture.samples.size() !=
          static_cast<size_t>(picture.width) * picture.height * picture.components)
    return std::nullopt;
  MemoryDestination memory;
  const bool encoded = compress_jpeg({picture.samples.data(), picture.width, picture.height,
                                      picture.components,
                                      picture.components == 1 ? JCS_GRAYSCALE : JCS_RGB, quality},
                                     attach_memory, &memory);
  std::optional<std::vector<uint8_t>> bytes;
  if (encoded) bytes.emplace(memory.buffer, memory.buffer + memory.size);
  std::free(memory.buffer);  // libjpeg's own allocation, whether or not it finished
  return bytes;
}

}  // namespace brisvel
