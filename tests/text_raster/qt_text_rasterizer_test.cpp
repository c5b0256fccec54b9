/*
 * Tests the Qt text rasterizer in four ways. It draws a mixed-script line into a coverage image
 * with one caret per character boundary. It caps a very long line at the widest picture. It
 * shrinks a label in the default font to fit a 120 by 30 box. Through the engine, it turns a
 * picture line into a PDFium page object, renders it over white, and checks that red and alpha 70
 * come through.
 */
#include "platform/text_raster/qt_text_rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/direct_engine.h"
#include "fonts/default_font.h"
#include "engine/ops/line_object.h"
#include "fixtures/pdf_writer.h"

namespace brisvel {
namespace {

// Counts the pixels with any coverage at all.
size_t covered(const fonts::CoverageImage& image) {
  return static_cast<size_t>(
      std::count_if(image.coverage.begin(), image.coverage.end(), [](uint8_t c) { return c > 0; }));
}

TEST(QtTextRasterizer, DrawsALineNoSingleFontHasWithACaretAfterEachCharacter) {
  auto rasterizer = make_qt_text_rasterizer();
  // Three code points, Hangul, a space and an emoji, so four caret offsets: one before the first
  // and one after each.
  const auto picture = rasterizer->draw_line(U"가 😀", 30);
  ASSERT_TRUE(picture);
  const fonts::CoverageImage& image = picture->image;
  EXPECT_GE(image.height, 30);
  EXPECT_EQ(image.coverage.size(), size_t(image.width) * size_t(image.height));
  EXPECT_GT(covered(image), 100u);
  ASSERT_TRUE(picture->caret_offsets);
  const std::vector<double>& carets = *picture->caret_offsets;
  ASSERT_EQ(carets.size(), 4u);
  EXPECT_EQ(carets[0], 0);
  // Carets strictly increase and stay inside the picture.
  for (size_t k = 1; k < carets.size(); ++k) EXPECT_GT(carets[k], carets[k - 1]) << k;
  EXPECT_LE(carets.back(), image.width);
}

TEST(QtTextRasterizer, AVeryLongLineIsCutAtTheWidestPicture) {
  auto rasterizer = make_qt_text_rasterizer();
  const auto picture = rasterizer->draw_line(std::u32string(5000, U'M'), 30);
  ASSERT_TRUE(picture);
  // 5000 'M' at 30 pixels would be wider than the picture allows, so the width stops at 8000.
  EXPECT_EQ(picture->image.width, 8000);
}

TEST(QtTextRasterizer, ALabelInTheDefaultFontFitsItsBoxOrReachesSixPixels) {
  auto rasterizer = make_qt_text_rasterizer();
  const fonts::DefaultFont* font = fonts::default_font();
  ASSERT_NE(font, nullptr) << "run tools/setup.sh";
  const std::u32string name = U"홍길동 Hong Gildong, Director of Everything";
  // The label must fit 120 by 30 unless it has already shrunk to 6 pixels.
  const auto pixels = fonts::label_pixel_size(*rasterizer, name, 120, 30, font);
  ASSERT_TRUE(pixels);
  const auto extent = rasterizer->measure_label(name, *pixels, font);
  ASSERT_TRUE(extent);
  EXPECT_TRUE((extent->width <= 120 && extent->height <= 30) || *pixels == 6) << *pixels;
  EXPECT_LT(*pixels, 11) << "a long name shrinks";
  const auto image = fonts::render_text_image(*rasterizer, name, 120, 30, font);
  ASSERT_TRUE(image);
  EXPECT_GT(std::count_if(image->mask.begin(), image->mask.end(), [](uint8_t m) { return m > 0; }),
            50);
}

TEST(QtTextRasterizer, APictureOnAPageKeepsItsColourAndAlpha) {
  fixtures::TempDir dir;
  fixtures::FixtureDocument doc;
  doc.pages.push_back({300, 200, 0, ""});
  fixtures::write_file(dir / "blank.pdf", fixtures::make_pdf(doc));
  testing::DirectEngine e;
  e.engine =
      std::make_unique<Engine>(testing::pdfium_for_tests(), e.sink, make_qt_text_rasterizer());
  e.only<DocumentOpened>(OpenDocument{dir / "blank.pdf", std::nullopt, 1});
  const pdfium::PdfiumLibrary& lib = e.engine->lib();

  // Red 255, 0, 0 with alpha 70, as the pixel checks below expect.
  LineRequest request{std::nullopt, "가 😀", 40, 255, 0, 0, 70};
  auto line = make_line_object(*e.engine, 1, request);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->font, fonts::LineFont::Picture);
  EXPECT_TRUE(line->fallback);
  ASSERT_TRUE(line->caret_offsets);
  EXPECT_EQ(line->caret_offsets->size(), 4u);
  EXPECT_TRUE(std::is_sorted(line->caret_offsets->begin(), line->caret_offsets->end()));

  FPDF_PAGE page = e.engine->page(1, 0);
  ASSERT_NE(page, nullptr);
  // Moves the object to x 20, y 100 on the page.
  lib.FPDFPageObj_Transform(line->object.get(), 1, 0, 0, 1, 20, 100);
  lib.FPDFPage_InsertObject(page, line->object.release());
  constexpr int kW = 300, kH = 200;
  std::vector<uint8_t> pixels(kW * kH * 4);
  // BGRx stores blue, green, red, unused per pixel, so byte i + 2 is red and i + 1 is green.
  pdfium::BitmapHandle bitmap(
      &lib, lib.FPDFBitmap_CreateEx(kW, kH, pdfium::kBitmapBGRx, pixels.data(), kW * 4));
  lib.FPDFBitmap_FillRect(bitmap.get(), 0, 0, kW, kH, 0xFFFFFFFF);
  lib.FPDF_RenderPageBitmap(bitmap.get(), page, 0, 0, kW, kH, 0, 0);
  int lightest_green = 255, drawn = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    EXPECT_GE(pixels[i + 2], 250) << "red text over white keeps the red channel";
    lightest_green = std::min<int>(lightest_green, pixels[i + 1]);
    // A pixel whose green fell below 250 counts as drawn.
    drawn += pixels[i + 1] < 250;
  }
  EXPECT_GT(drawn, 50);
  // Alpha 70 at full coverage takes at most 70 from white (and a little for resampling).
  EXPECT_GE(lightest_green, 255 - 70 - 4);
}

}  // namespace
}  // namespace brisvel
