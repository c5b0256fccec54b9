// Pictures read from PNG and JPEG files and put on pages: the decoder's
// transforms and limits, the fit into the dragged rectangle, the picture the
// right way up on every rotation, its transparency, and its undo step.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/bytes.h"
#include "direct_engine.h"
#include "engine/codec/picture_writer.h"
#include "engine/codec/png_reader.h"
#include "engine/ops/insert_image.h"
#include "engine/ops/page_text.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"
#include "placed_objects.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::FixturePage;
using fixtures::TempDir;

// A PNG of the given type written by libpng; `rows` as libpng takes them.
struct PngSpec {
  uint32_t width = 1, height = 1;
  int colour = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  bool interlaced = false;
  std::vector<png_color> palette = {};
  std::vector<uint8_t> transparency = {};  // tRNS of a palette
  Bytes pixels;                            // packed rows, top first
};

// Writes the PNG into memory: the write callback appends each block libpng hands it to `out`,
// whose address is the io pointer.
Bytes write_png(const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t length) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colour,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // PLTE and tRNS are written only when the spec has entries, so non-palette cases carry neither.
  if (!spec.palette.empty())
    png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
  if (!spec.transparency.empty())
    png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()),
                 nullptr);
  png_write_info(png, info);
  if (spec.depth == 16) png_set_swap(png);  // the rows below are little-endian
  // Every row is taken as the same length, the pixel bytes split evenly by height: one 8-pixel
  // 1-bit row is one byte.
  const size_t stride = spec.pixels.size() / spec.height;
  std::vector<png_bytep> rows;
  for (uint32_t y = 0; y < spec.height; ++y)
    rows.push_back(const_cast<png_bytep>(spec.pixels.data() + y * stride));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// 40 x 20: the top half red, the bottom half blue, the left half of the blue
// fully transparent.
Bytes red_over_blue_png() {
  PngSpec spec{40, 20, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}};
  for (uint32_t y = 0; y < 20; ++y)
    for (uint32_t x = 0; x < 40; ++x) {
      const bool top = y < 10;
      // Bytes are R, G, B, A: red above row 10, blue below, with alpha 0 only for blue pixels left
      // of column 20.
      spec.pixels.insert(spec.pixels.end(),
                         {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255),
                          uint8_t(top || x >= 20 ? 255 : 0)});
    }
  return write_png(spec);
}

// The IHDR of a PNG made to declare another size, with its checksum redone.
Bytes declaring(Bytes png, uint32_t width, uint32_t height) {
  auto put = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) png[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
  };
  // After the 8-byte signature come the chunk length and the "IHDR" type, so width starts at 16
  // and height at 20. The 13 data bytes end at 28, and the CRC at 29 covers the 17 bytes of type
  // and data from offset 12.
  put(16, width);
  put(20, height);
  put(29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

// Pixels are 4 bytes each in rows without padding: (5, 3) in a 9-wide picture starts at (3 * 9 +
// 5) * 4 = 128.
std::array<uint8_t, 4> bgra_at(const DecodedPicture& p, uint32_t x, uint32_t y) {
  const size_t i = (size_t{y} * p.width + x) * 4;
  return {p.pixels[i], p.pixels[i + 1], p.pixels[i + 2], p.pixels[i + 3]};
}

TEST(PngReader, EveryColourTypeComesOutAsStraightBgra) {
  const png_color red{255, 0, 0}, blue{0, 0, 255};
  struct Case {
    const char* what;
    PngSpec spec;
    uint32_t x, y;
    std::array<uint8_t, 4> bgra;
  };
  Bytes interlaced_rgb;
  // Each of the 81 pixels differs: red rises with its index, blue falls, and only pixel 32, at (5,
  // 3), has green.
  for (uint32_t i = 0; i < 9 * 9; ++i)
    interlaced_rgb.insert(interlaced_rgb.end(),
                          {uint8_t(i), uint8_t(i == 3 * 9 + 5 ? 200 : 0), uint8_t(255 - i)});
  // The transparent palette red keeps its colour at alpha 0, {0, 0, 255, 0} in BGRA, so samples
  // are not premultiplied. A 16-bit sample keeps its high byte, 0x80FF becoming 0x80. In the 1-bit
  // row 0b01000000 only pixel 1 is set, so it is white. The interlaced pixel 32 has R 32, G 200
  // and B 223.
  const Case cases[] = {
      {"palette with a transparent entry",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {red, blue}, {0x00, 0xFF}, {0, 1}},
       0, 0, {0, 0, 255, 0}},
      {"palette, the opaque entry",
       {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {red, blue}, {0x00, 0xFF}, {0, 1}},
       1, 0, {255, 0, 0, 255}},
      // Little-endian 16-bit samples: grey 0x80FF, alpha 0x40AA.
      {"16-bit grey with alpha",
       {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {}, {}, {0xFF, 0x80, 0xAA, 0x40}},
       0, 0, {0x80, 0x80, 0x80, 0x40}},
      {"1-bit grey", {8, 1, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, {0b01000000}}, 1, 0,
       {255, 255, 255, 255}},
      {"interlaced RGB", {9, 9, PNG_COLOR_TYPE_RGB, 8, true, {}, {}, interlaced_rgb}, 5, 3,
       {uint8_t(255 - 32), 200, 32, 255}},
  };
  for (const Case& c : cases) {
    auto decoded = decode_png(write_png(c.spec));
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(decoded))
        << c.what << ": " << std::get<std::string>(decoded);
    const auto& picture = std::get<DecodedPicture>(decoded);
    EXPECT_EQ(picture.width, c.spec.width) << c.what;
    EXPECT_EQ(picture.pixels.size(), size_t{c.spec.width} * c.spec.height * 4) << c.what;
    EXPECT_EQ(bgra_at(picture, c.x, c.y), c.bgra) << c.what;
  }
}

// decode_png reports each failure as a non-empty message instead of a picture.
TEST(PngReader, RefusesWhatItCannotReadBeforeTakingMemory) {
  const Bytes good = red_over_blue_png();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The declared sizes keep a valid checksum, so only the size can reject them; 16000 by 16000 is
  // 256 million pixels.
  const Case cases[] = {
      {"a side over the limit", declaring(good, 100000, 20)},
      {"more pixels than allowed, each side within", declaring(good, 16000, 16000)},
      {"cut in the middle of the pixels", Bytes(good.begin(), good.begin() + good.size() / 2)},
      {"only the signature", Bytes(good.begin(), good.begin() + 8)},
      {"GIF bytes", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
      {"nothing", Bytes{}},
  };
  for (const Case& c : cases) {
    auto decoded = decode_png(c.bytes);
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << c.what;
    EXPECT_FALSE(std::get<std::string>(decoded).empty()) << c.what;
  }
  // The unedited PNG decodes, so the failures above come from the edits alone.
  EXPECT_TRUE(std::holds_alternative<DecodedPicture>(decode_png(good)));
}

// fit_image scales by the smaller of the two ratios. 400 x 200 into 100 x 100 takes min(0.25, 0.5)
// = 0.25 and gives 100 x 50, so one side fills the rectangle and the other falls short; 50 x 50
// into 10 x 20 gives 10 x 10.
TEST(InsertImage, TheImageFillsTheRectangleOneWayAndKeepsItsShape) {
  struct Case {
    double iw, ih, w, h;
    double width, height;
  };
  const Case cases[] = {
      {400, 200, 100, 100, 100, 50},      // landscape into a square
      {200, 400, 300, 100, 50, 100},      // portrait into a wide rectangle
      {1, 10000, 100, 100, 0.01, 100},    // a hair
      {10000, 1, 100, 100, 100, 0.01},
      {50, 50, 10, 20, 10, 10},
  };
  for (const Case& c : cases) {
    const FittedSize fitted = fit_image(c.iw, c.ih, c.w, c.h);
    EXPECT_NEAR(fitted.width, c.width, 1e-9) << c.iw << " x " << c.ih;
    EXPECT_NEAR(fitted.height, c.height, 1e-9) << c.iw << " x " << c.ih;
  }
}

// Only the last extension counts, and its case is ignored. A name that is only an extension, such
// as ".png", or that ends in a dot has no format.
TEST(InsertImage, TheExtensionChoosesTheDecoder) {
  struct Case {
    const char* name;
    std::optional<ImageFormat> format;
  };
  const Case cases[] = {
      {"X.PNG", ImageFormat::Png},   {"x.apng", ImageFormat::Png},
      {"a/b.Jpg", ImageFormat::Jpeg}, {"x.jpeg", ImageFormat::Jpeg},
      {"x.JFIF", ImageFormat::Jpeg},  {"x", std::nullopt},
      {".png", std::nullopt},         {"x.gif", std::nullopt},
      {"x.png.txt", std::nullopt},    {"x.", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(image_format_of(c.name), c.format) << c.name;
}

class Inserting : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts with red_over_blue_png saved as img.png in its own directory.
    fixtures::write_file(dir_ / "img.png", to_string(red_over_blue_png()));
  }
  static std::string to_string(const Bytes& b) { return std::string(b.begin(), b.end()); }

  // Pages of 300 x 400 points, green where the test places pictures, so a
  // transparent pixel shows green and not white.
  void open(const std::vector<int>& rotations, const std::string& name = "doc.pdf") {
    FixtureDocument doc;
    for (int rotate : rotations)
      doc.pages.push_back({300, 400, rotate, fixtures::filled_rect(0, 0, 300, 400, 0, 1, 0)});
    fixtures::write_file(dir_ / name, fixtures::make_pdf(doc));
    e_.only<DocumentOpened>(OpenDocument{dir_ / name, std::nullopt, 1});
  }
  const pdfium::PdfiumLibrary& lib() { return e_.engine->lib(); }
  // Renders at the displayed page size, so positions read back are the same display points the
  // requests use on every rotation.
  testing::Rendered render(uint32_t page) {
    return testing::render_displayed(lib(), e_.engine->page(1, page),
                                     displayed_page_size(*e_.engine, 1, page));
  }
  int objects(uint32_t page) { return lib().FPDFPage_CountObjects(e_.engine->page(1, page)); }
  // The expected text goes through tr, as the engine's text does, so the comparison holds in
  // either language.
  std::string could_not_read() {
    return std::string(tr("그림 파일을 읽지 못했습니다", "Could not read the image file"));
  }

  TempDir dir_;
  testing::DirectEngine e_;
};

TEST_F(Inserting, ThePictureIsUprightOnEveryRotationAndShowsThePageWhereClear) {
  open({0, 90, 180, 270});
  // 80 x 40 points: the 40 x 20 picture at twice its size, filling it exactly.
  const RectF rect{40, 60, 80, 40};
  for (uint32_t page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    const auto changed =
        e_.only<DocumentChanged>(InsertImage{1, page, rect, dir_ / "img.png"});
    EXPECT_EQ(changed.page, std::optional<uint32_t>(page));
    const testing::Rendered shown = render(page);
    // The rectangle covers x 40..120 and y 60..100. Red is y 60..80 and blue is 80..100, with the
    // clear quarter at x 40..80. (80, 70), (100, 90) and (60, 90) each fall inside one part, and
    // (30, 120) lies outside.
    const auto top = shown.at(80, 70);            // the red half
    const auto bottom_right = shown.at(100, 90);  // the opaque blue quarter
    const auto bottom_left = shown.at(60, 90);    // the clear quarter
    const auto outside = shown.at(30, 120);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
    EXPECT_GT(bottom_right.b, 200);
    EXPECT_LT(bottom_right.r, 60);
    // Neither blue nor a white box: the green page underneath.
    EXPECT_GT(bottom_left.g, 200);
    EXPECT_LT(bottom_left.b, 60);
    EXPECT_LT(bottom_left.r, 60);
    EXPECT_GT(outside.g, 200);
    // The edges of the rectangle: red just inside the top, green just outside.
    EXPECT_GT(shown.at(42, 62).r, 200);
    EXPECT_GT(shown.at(38, 62).g, 200);
  }
}

TEST_F(Inserting, OneUndoRestoresThePagePixelForPixel) {
  open({90});
  const testing::Rendered before = render(0);
  const int objects_before = objects(0);
  e_.only<DocumentChanged>(InsertImage{1, 0, RectF{10, 10, 100, 100}, dir_ / "img.png"});
  // The picture is one new page object.
  EXPECT_EQ(objects(0), objects_before + 1);
  EXPECT_NE(render(0).pixels, before.pixels);
  const auto undone = e_.only<DocumentChanged>(Undo{1});
  // The undo depth is back at 0, and the render below matches the one from before pixel for pixel.
  EXPECT_EQ(undone.undo_depth, 0u);
  EXPECT_EQ(objects(0), objects_before);
  EXPECT_EQ(render(0).pixels, before.pixels);
}

TEST_F(Inserting, AJpegIsPlacedLikeAPng) {
  open({0});
  // 16 x 8, a red top and a blue bottom, through the program's own JPEG writer.
  std::vector<uint8_t> bgrx;
  // Rows are B, G, R, X: the top four rows red, the bottom four blue.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      bgrx.insert(bgrx.end(), {uint8_t(y < 4 ? 0 : 255), 0, uint8_t(y < 4 ? 255 : 0), 255});
  const auto path = dir_ / "photo.JFIF";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  ASSERT_TRUE(write_picture(file, BgrxPicture{bgrx, 16, 8}, PictureCodec::Jpeg));
  std::fclose(file);
  // 160 x 80 is ten times 16 x 8, so red fills y 100..140 and blue 140..180. The samples at 115
  // and 165 sit inside each, and the 180 threshold leaves room for JPEG loss.
  e_.only<DocumentChanged>(InsertImage{1, 0, RectF{100, 100, 160, 80}, path});
  const testing::Rendered shown = render(0);
  EXPECT_GT(shown.at(180, 115).r, 180);
  EXPECT_GT(shown.at(180, 165).b, 180);
}

TEST_F(Inserting, AFileThatIsNoPictureChangesNothing) {
  open({0});
  // A GIF under a .png name, a PNG claiming 30000 x 30000, a PNG without its last 30 bytes, a real
  // PNG under a .gif name and a missing file. Each gets the same notice with a non-empty cause,
  // adds no object and leaves no undo step.
  fixtures::write_file(dir_ / "gif_named.png", "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
  fixtures::write_file(dir_ / "huge.png", to_string(declaring(red_over_blue_png(), 30000, 30000)));
  const std::string png = to_string(red_over_blue_png());
  fixtures::write_file(dir_ / "cut.png", png.substr(0, png.size() - 30));
  fixtures::write_file(dir_ / "img.gif", png);
  const int before = objects(0);
  for (const char* name : {"gif_named.png", "huge.png", "cut.png", "img.gif", "missing.png"}) {
    const auto notice =
        e_.only<Notice>(InsertImage{1, 0, RectF{10, 10, 50, 50}, dir_ / name});
    EXPECT_EQ(notice.text, could_not_read()) << name;
    EXPECT_FALSE(notice.cause.empty()) << name;
    EXPECT_EQ(objects(0), before) << name;
  }
  EXPECT_EQ(e_.engine->undo_stacks().depth(1), 0u);
}

TEST_F(Inserting, ARestrictedDocumentGetsNoPicture) {
  open({0}, "plain.pdf");
  // --modify=none forbids changes, while the empty user password still lets the file open as
  // document 2.
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "plain.pdf", dir_ / "locked.pdf", "", "owner",
                                          {"--modify=none"}));
  e_.only<DocumentOpened>(OpenDocument{dir_ / "locked.pdf", std::nullopt, 2});
  const auto notice = e_.only<Notice>(InsertImage{2, 0, RectF{10, 10, 50, 50}, dir_ / "img.png"});
  EXPECT_EQ(notice.text, std::string(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                                        "This document is restricted from this action by a "
                                        "password")));
  // The page still holds only its green fill.
  EXPECT_EQ(lib().FPDFPage_CountObjects(e_.engine->page(2, 0)), 1);
}

}  // namespace
}  // namespace brisvel
