#include "engine/codec/jpeg_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "base/bytes.h"

namespace brisvel {
namespace {

struct Encoding {
  J_COLOR_SPACE input = JCS_RGB;  // what the pixels below are
  int components = 3;
  J_COLOR_SPACE stored = JCS_YCbCr;
  bool adobe_marker = true;  // only matters for CMYK and YCCK
};

// A flat picture of one pixel value, written by libjpeg at full quality.
Bytes encode(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixel,
             const Encoding& how) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = how.components;
  info.in_color_space = how.input;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, how.stored);
  info.write_Adobe_marker = how.adobe_marker;
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row;
  for (uint32_t x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
  while (info.next_scanline < height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

const DecodedPicture& decoded(const std::variant<DecodedPicture, std::string>& result) {
  if (auto* failed = std::get_if<std::string>(&result)) ADD_FAILURE() << *failed;
  return std::get<DecodedPicture>(result);
}

void expect_near(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                 const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 4) << what << ", byte " << i;
}

TEST(JpegReader, EveryStoredColourReachesEveryLayout) {
  // An orange (R 230, G 120, B 20), stored in each colour space a file may
  // use; the CMYK rows hold the same colour as ink.
  const std::vector<uint8_t> rgb{230, 120, 20};
  const std::vector<uint8_t> ink{0, 135, 235, 25};  // C M Y K, 255 = full ink
  const std::vector<uint8_t> inverted_ink{255, 120, 20, 230};
  struct Case {
    const char* what;
    std::vector<uint8_t> pixel;
    Encoding how;
    JpegColour colour;
    std::vector<uint8_t> bgra;
  } cases[] = {
      {"YCbCr", rgb, {JCS_RGB, 3, JCS_YCbCr}, JpegColour::YCbCr, {20, 120, 230, 255}},
      {"RGB", rgb, {JCS_RGB, 3, JCS_RGB}, JpegColour::Rgb, {20, 120, 230, 255}},
      {"grey", {90}, {JCS_GRAYSCALE, 1, JCS_GRAYSCALE}, JpegColour::Gray, {90, 90, 90, 255}},
      {"CMYK with the inverting marker", inverted_ink, {JCS_CMYK, 4, JCS_CMYK, true},
       JpegColour::Cmyk, {0, 0, 0, 255}},
      {"YCCK", inverted_ink, {JCS_CMYK, 4, JCS_YCCK, true}, JpegColour::Ycck, {0, 0, 0, 255}},
      {"CMYK stored as ink", ink, {JCS_CMYK, 4, JCS_CMYK, false}, JpegColour::Cmyk,
       {0, 0, 0, 255}},
  };
  for (Case& c : cases) {
    if (c.how.input == JCS_CMYK) {
      // 255 * (255 - ink) / 255 for each channel, times the white K leaves.
      const std::vector<uint8_t>& stored = c.pixel;
      auto left = [&](int i) {
        return c.how.adobe_marker ? stored[i] : 255 - stored[i];
      };
      const int k = left(3);
      c.bgra = {static_cast<uint8_t>(left(2) * k / 255), static_cast<uint8_t>(left(1) * k / 255),
                static_cast<uint8_t>(left(0) * k / 255), 255};
      // Both inks name the same orange: the inversion is read the right way round.
      expect_near({c.bgra[2], c.bgra[1], c.bgra[0]}, {230, 108, 18}, c.what);
    }
    const Bytes file = encode(5, 3, c.pixel, c.how);
    const std::optional<JpegHeader> header = read_jpeg_header(file);
    ASSERT_TRUE(header) << c.what;
    EXPECT_EQ(header->width, 5u);
    EXPECT_EQ(header->height, 3u);
    EXPECT_EQ(header->colour, c.colour) << c.what;

    const auto bgra = decode_jpeg(file, PixelLayout::Bgra);
    const DecodedPicture& picture = decoded(bgra);
    ASSERT_EQ(picture.pixels.size(), 5u * 3u * 4u) << c.what;
    expect_near({picture.pixels.end() - 4, picture.pixels.end()}, c.bgra, c.what);

    const auto rgb_out = decode_jpeg(file, PixelLayout::Rgb);
    expect_near({decoded(rgb_out).pixels.begin(), decoded(rgb_out).pixels.begin() + 3},
                {c.bgra[2], c.bgra[1], c.bgra[0]}, c.what);
    const auto grey = decode_jpeg(file, PixelLayout::Gray);
    ASSERT_EQ(decoded(grey).pixels.size(), 15u) << c.what;
    const int luma = (77 * c.bgra[2] + 150 * c.bgra[1] + 29 * c.bgra[0] + 128) >> 8;
    EXPECT_NEAR(decoded(grey).pixels[7], luma, 4) << c.what;
  }
}

// Writes a new size into the frame header, as a hostile file would.
void declare_size(Bytes& file, uint16_t width, uint16_t height) {
  for (size_t i = 0; i + 8 < file.size(); ++i)
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
      file[i + 5] = height >> 8, file[i + 6] = height & 0xFF;
      file[i + 7] = width >> 8, file[i + 8] = width & 0xFF;
      return;
    }
  FAIL() << "no frame header";
}

TEST(JpegReader, RefusesWhatItCannotDecodeFaithfully) {
  const Bytes good = encode(64, 64, {10, 200, 30}, {});
  Bytes huge = good;
  declare_size(huge, 60000, 60000);
  Bytes wide = good;
  declare_size(wide, 20000, 10);
  const Bytes truncated(good.begin(), good.begin() + good.size() * 2 / 3);
  const Bytes garbage{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
  struct Case {
    const char* what;
    const Bytes& file;
    PictureLimits limits;
  } cases[] = {
      {"declared 60000 x 60000", huge, {}},
      {"a side over the limit", wide, {}},
      {"more pixels than allowed", good, {1000, 4000}},
      {"truncated", truncated, {}},
      {"not a JPEG", garbage, {}},
      {"empty", Bytes{}, {}},
  };
  for (const Case& c : cases) {
    const auto result = decode_jpeg(c.file, PixelLayout::Bgra, c.limits);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.what;
    EXPECT_FALSE(std::get<std::string>(result).empty()) << c.what;
  }
  // The header of the huge one is still readable: callers can check sizes
  // against a stream's own dictionary before decoding anything.
  ASSERT_TRUE(read_jpeg_header(huge));
  EXPECT_EQ(read_jpeg_header(huge)->width, 60000u);
  EXPECT_FALSE(read_jpeg_header(garbage));
  // The intact file within the same limits decodes.
  EXPECT_TRUE(std::holds_alternative<DecodedPicture>(decode_jpeg(good, PixelLayout::Rgb)));
}

}  // namespace
}  // namespace brisvel
