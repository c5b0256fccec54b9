/*
 * Checks the export operations in two ways. The pure size, naming and text-assembly helpers are
 * called directly, and ExportImages and ExportText run as RunTool jobs on the real engine. The
 * Export fixture writes a two-page report.pdf and an empty out folder in a temporary directory;
 * each test opens documents through the engine and runs jobs that must each answer with one
 * ToolFinished holding either the written paths or a Message. Written files are decoded with
 * libpng and libjpeg to check size, format and pixels, and folder listings show what was or was
 * not left behind after a failure.
 */
#include "engine/ops/export.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "direct_engine.h"
#include "engine/render.h"
#include "fixtures/pdf_writer.h"
#include "engine/ops/output_path.h"
#include "i18n/tr.h"
#include "unicode_fonts.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::TempDir;
namespace fs = std::filesystem;

// Collects file names only, in a set, so that comparisons ignore directory order.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.insert(item.path().filename());
  return names;
}

// This is the expected message for an action a password restricts, in the current UI language.
std::string restricted_text() {
  return std::string(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                        "This document is restricted from this action by a password"));
}

// ---- Pure pieces ------------------------------------------------------------------------

TEST(ExportPixelSize, ScalesToTheResolutionAndCapsTheLongerSide) {
  // Pixels are points times dpi / 72, rounded: 595.28 gives 1240.17, which becomes 1240, and
  // 841.89 gives 1753.94, which becomes 1754. A side above 16000 is capped and the other side is
  // scaled by the same factor: 10000 gives 20833, capped to 16000, so 500 (1041.7) becomes 800.
  // Zero, NaN and negative sizes give at least 1, so -20 x 100 becomes 1 x 208.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float w, h;
    ExportSize expected;
  } cases[] = {
      {595.28f, 841.89f, {1240, 1754}},  // A4 at 150 dpi
      {10000, 500, {16000, 800}},        // the long side capped, the short one follows
      {14400, 14400, {16000, 16000}},    // the format's largest page
      {0, 0, {1, 1}},
      {nan, nan, {1, 1}},
      {-20, 100, {1, 208}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(export_pixel_size(c.w, c.h, 150), c.expected) << c.w << " x " << c.h;
}

// numbered_name receives the printed number, padded to page_number_width of the page count and
// never below 3 digits: 12 pages give 004, while 2400 give 0004. image_names turns 0-based indices
// into numbers and keeps both the list order and any repeats.
TEST(ExportNames, PadToTheDocumentsPageCountAndKeepTheListOrder) {
  EXPECT_EQ(numbered_name("report", 4, 12, "jpg"), "report-004.jpg");
  EXPECT_EQ(numbered_name("report", 4, 2400, "jpg"), "report-0004.jpg");
  EXPECT_EQ(numbered_name("report", 1000, 1000, "png"), "report-1000.png");
  EXPECT_EQ(page_number_width(1), 3);
  EXPECT_EQ(page_number_width(999), 3);
  EXPECT_EQ(page_number_width(100000), 6);
  const uint32_t pages[] = {2, 0, 0};
  EXPECT_EQ(image_names("a b", pages, 5, "png"),
            (std::vector<std::string>{"a b-003.png", "a b-001.png", "a b-001.png"}));
}

// page_text turns UTF-16 units into UTF-8. A high half followed by a low half becomes one code
// point, while unpaired halves, NUL, U+FFFE and U+FFFF are dropped. Values already above 0xFFFF
// pass through as code points, and 0x110000 is dropped.
TEST(ExportText, JoinsSurrogatePairsAndDropsWhatIsNoText) {
  const struct {
    std::vector<uint32_t> units;
    std::string utf8;
  } cases[] = {
      // The pair becomes one emoji; NUL, U+FFFE and the lone low half go.
      {{'H', 0xD83D, 0xDE00, 0, 0xFFFE, 0xDC00}, "H\xF0\x9F\x98\x80"},
      {{0xD840, 0xDC00}, "\xF0\xA0\x80\x80"},            // a CJK extension B character
      {{0xD83D, 'x', 0xFFFF}, "x"},                      // a high half with no partner
      {{0x1F600, 0x110000, 0xD55C}, "\xF0\x9F\x98\x80\xED\x95\x9C"},  // whole code points
      {{'a', '\r', '\n', 'b'}, "a\r\nb"},
  };
  for (const auto& c : cases) EXPECT_EQ(page_text(c.units), c.utf8);
}

// assemble_text puts the UTF-8 byte order mark first and CR LF CR LF between pages, with nothing
// after the last page. Two empty pages thus leave just the mark and one separator.
TEST(ExportText, ByteOrderMarkFirstAndOneSeparatorBetweenPages) {
  const std::vector<std::string> two_empty{"", ""};
  EXPECT_EQ(assemble_text(two_empty), "\xEF\xBB\xBF\r\n\r\n");
  EXPECT_EQ(assemble_text(std::vector<std::string>{}), "\xEF\xBB\xBF");
  const std::vector<std::string> three{"a", "", "c"};
  EXPECT_EQ(assemble_text(three), "\xEF\xBB\xBF" "a\r\n\r\n\r\n\r\nc");
}

// ---- Decoding what was written ----------------------------------------------------------

struct DecodedPng {
  // bit_depth and colour_type come from the stored header bytes, while rgb comes from a libpng
  // decode that is always converted to 8-bit RGB.
  int bit_depth = 0, colour_type = 0;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Three bytes per pixel, with rows packed tightly because finish_read was given a row stride of
  // 0.
  std::array<uint8_t, 3> at(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

DecodedPng read_png(const fs::path& path) {
  DecodedPng out;
  const std::string bytes = fixtures::read_file(path);
  // Fewer than 33 bytes cannot hold the 8-byte signature plus the IHDR chunk. Offsets 24 and 25
  // are the bit depth and colour type, after the signature, the chunk's length and type, and the
  // width and height.
  if (bytes.size() < 33) return out;
  out.bit_depth = static_cast<uint8_t>(bytes[24]);
  out.colour_type = static_cast<uint8_t>(bytes[25]);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  // Asking for RGB makes libpng convert whatever was stored, so the stored format is known only
  // from the header bytes read above.
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // On any failure width and height stay 0, so the tests' size assertions fail.
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return out;
  out.width = image.width;
  out.height = image.height;
  return out;
}

struct JpegHeader {
  bool baseline = false;
  int components = 0;
  uint32_t width = 0, height = 0;
};

JpegHeader read_jpeg_header(const fs::path& path) {
  JpegHeader out;
  const std::string bytes = fixtures::read_file(path);
  // A baseline JPEG frame uses the SOF0 marker FF C0, so finding those two bytes is taken to mean
  // baseline.
  out.baseline = bytes.find("\xFF\xC0", 0, 2) != std::string::npos;
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // Only the header is parsed, never the pixels. If parsing fails the fields stay zero and the
  // checks fail.
  if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
    out.components = info.num_components;
    out.width = info.image_width;
    out.height = info.image_height;
  }
  jpeg_destroy_decompress(&info);
  return out;
}

// red allows some colour drift from rendering, while white demands exactly 255 in all three
// channels.
bool red(std::array<uint8_t, 3> p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
bool white(std::array<uint8_t, 3> p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

// ---- Jobs on open documents -------------------------------------------------------------

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    // Page 1: 144 x 72 pt with a red square in its top-left corner; page 2
    // 72 x 144 pt and blank.
    FixtureDocument doc;
    doc.pages.push_back({144, 72, 0, fixtures::filled_rect(0, 52, 20, 20, 1, 0, 0)});
    doc.pages.push_back({72, 144, 0, ""});
    fixtures::write_file(dir_ / "report.pdf", fixtures::make_pdf(doc));
    fs::create_directory(out_);
  }

  void open(DocId doc, const fs::path& path, std::optional<std::string> password = {}) {
    EXPECT_EQ(e_.only<DocumentOpened>(OpenDocument{path, password, doc}).doc, doc);
  }

  // Every job is sent with id 7 and must produce exactly one ToolFinished.
  ToolFinished run(ToolJob job) { return e_.only<ToolFinished>(RunTool{std::move(job), 7}); }

  TempDir dir_;
  // out_ is declared after dir_, so it is initialised from the temporary folder that already
  // exists.
  fs::path out_ = dir_ / "out";
  testing::DirectEngine e_;
};

// Results list the paths in the order the pages were asked for: {1, 0} gives 002 before 001. At
// 150 dpi page 1 is 144 x 150 / 72 = 300 by 150 pixels, and colour type 2 with depth 8 is plain
// 8-bit RGB. The JPEG of the same page has three components at the same size.
TEST_F(Export, PicturesInListOrderAtTheDesignedSize) {
  open(1, dir_ / "report.pdf");
  const ToolFinished png = run(ExportImages{1, {1, 0}, out_, "report", 150, false});
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(png.result)) << png.cause;
  EXPECT_EQ(std::get<std::vector<fs::path>>(png.result),
            (std::vector<fs::path>{out_ / "report-002.png", out_ / "report-001.png"}));

  const DecodedPng first = read_png(out_ / "report-001.png");
  EXPECT_EQ(first.colour_type, 2);  // RGB, no alpha
  EXPECT_EQ(first.bit_depth, 8);
  ASSERT_EQ(first.width, 300u);  // 144 pt at 150 dpi
  ASSERT_EQ(first.height, 150u);
  EXPECT_TRUE(red(first.at(5, 5)));          // the marked corner, top-left as displayed
  EXPECT_TRUE(white(first.at(295, 145)));    // the opposite corner
  EXPECT_TRUE(white(first.at(5, 145)));
  const DecodedPng second = read_png(out_ / "report-002.png");
  EXPECT_EQ(second.width, 150u);
  EXPECT_EQ(second.height, 300u);
  EXPECT_TRUE(white(second.at(5, 5)));

  const ToolFinished jpeg = run(ExportImages{1, {0}, out_, "report", 150, true});
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(jpeg.result)) << jpeg.cause;
  const JpegHeader header = read_jpeg_header(out_ / "report-001.jpg");
  EXPECT_TRUE(header.baseline);
  EXPECT_EQ(header.components, 3);
  EXPECT_EQ(header.width, 300u);
  EXPECT_EQ(header.height, 150u);
}

// The clash with report-002.png is found before report-001.png is written. Only the user's file
// remains, still unchanged, and the message names the clashing file.
TEST_F(Export, AnExistingNameStopsTheJobBeforeAnyFileIsWritten) {
  open(1, dir_ / "report.pdf");
  fixtures::write_file(out_ / "report-002.png", "mine");
  const ToolFinished finished = run(ExportImages{1, {0, 1}, out_, "report", 150, false});
  ASSERT_TRUE(std::holds_alternative<Message>(finished.result));
  EXPECT_EQ(std::get<Message>(finished.result),
            std::string(tr("같은 이름의 파일이 이미 있습니다. 다른 폴더를 고르세요",
                           "A file with this name already exists. Choose another folder")) +
                ": report-002.png");
  EXPECT_EQ(names_in(out_), (std::set<std::string>{"report-002.png"}));
  EXPECT_EQ(fixtures::read_file(out_ / "report-002.png"), "mine");
}

// pages_list_themselves makes the page count two although only one page loads. Page 1's picture is
// written before page 2 fails, and that picture is kept.
TEST_F(Export, APageThatDoesNotLoadStopsAfterTheEarlierPictures) {
  FixtureDocument doc;
  doc.pages.push_back({72, 72, 0, ""});
  doc.pages_list_themselves = true;  // page 2 is counted and never loads
  fixtures::write_file(dir_ / "broken.pdf", fixtures::make_pdf(doc));
  open(1, dir_ / "broken.pdf");
  const ToolFinished finished = run(ExportImages{1, {0, 1}, out_, "broken", 150, false});
  ASSERT_TRUE(std::holds_alternative<Message>(finished.result));
  EXPECT_EQ(std::get<Message>(finished.result),
            std::string(tr("쪽을 열지 못했습니다", "Could not open the page")));
  EXPECT_EQ(names_in(out_), (std::set<std::string>{"broken-001.png"}));
}

// A missing output folder is not created. Both jobs report the save failure with the system's
// ENOENT text, and nothing appears in out_.
TEST_F(Export, AFolderThatCannotBeWrittenSaysWhy) {
  open(1, dir_ / "report.pdf");
  const fs::path gone = out_ / "gone";
  const ToolFinished images = run(ExportImages{1, {0}, gone, "report", 150, false});
  const ToolFinished text = run(ExportText{1, {0}, gone / "report.txt"});
  const std::string could_not_save(tr("파일을 저장하지 못했습니다", "Could not save the file"));
  for (const ToolFinished* finished : {&images, &text}) {
    ASSERT_TRUE(std::holds_alternative<Message>(finished->result));
    EXPECT_EQ(std::get<Message>(finished->result),
              could_not_save + ": " + std::system_category().message(ENOENT));
  }
  EXPECT_TRUE(names_in(out_).empty());
}

// The document opens with the user password "u", but the copy restriction from --extract=n still
// applies. Both exports refuse with the restricted message and write nothing.
TEST_F(Export, BothExportsNeedTheCopyPermission) {
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "report.pdf", dir_ / "locked.pdf", "u", "o",
                                          {"--extract=n"}));
  open(1, dir_ / "locked.pdf", "u");
  const ToolFinished images = run(ExportImages{1, {0}, out_, "locked", 150, true});
  const ToolFinished text = run(ExportText{1, {0}, out_ / "locked.txt"});
  for (const ToolFinished* finished : {&images, &text}) {
    ASSERT_TRUE(std::holds_alternative<Message>(finished->result));
    EXPECT_EQ(std::get<Message>(finished->result), restricted_text());
  }
  EXPECT_TRUE(names_in(out_).empty());
}

// At 72 dpi one pixel stands for one point, so the 200-point page is 200 pixels wide and pixel
// (100, 80) falls within the field given to the fixture.
TEST_F(Export, FormFieldsAreDrawnWithoutTheScreensTint) {
  FixtureDocument form;
  form.pages.push_back({200, 300, 0, ""});
  form.text_field_rect = {20, 200, 180, 240};
  fixtures::write_file(dir_ / "form.pdf", fixtures::make_pdf(form));
  open(1, dir_ / "form.pdf");
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(
      run(ExportImages{1, {0}, out_, "form", 72, false}).result));
  const DecodedPng page = read_png(out_ / "form-001.png");
  ASSERT_EQ(page.width, 200u);
  EXPECT_TRUE(white(page.at(100, 80)));  // inside the empty field

  // The screen keeps its tint after the export.
  e_.engine->render({1, 0, 200, 300, 0, 0, 200, 300, 0});
  auto events = e_.events();
  ASSERT_EQ(events.size(), 1u);
  const Pixels& screen = std::get<PageRendered>(events[0]).pixels;
  const uint8_t* inside = &screen[(80 * 200 + 100) * 4];
  EXPECT_FALSE(inside[0] == 255 && inside[1] == 255 && inside[2] == 255);
}

// The output starts as "old" to show that it is replaced. Pages {1, 0, 1} put the blank page first
// and last, so the file is the 3-byte mark, CR LF CR LF, page 1's text, CR LF CR LF, then the
// blank page's empty text. substr(7, size - 11) keeps only the middle by dropping the first 7
// bytes and the last 4.
TEST_F(Export, TextKeepsKoreanAndCharactersBeyondTheBasicPlane) {
  FixtureDocument doc;
  doc.pages.push_back({300, 100, 0,
                       fixtures::text_at(10, 60, 12, "한국어") +
                           testing::units_at(10, 20, 12, u"A\U0001F600\xD83D")});
  doc.pages.push_back({300, 100, 0, ""});
  testing::write_with_unicode_fonts(dir_ / "words.pdf", doc);
  open(1, dir_ / "words.pdf");
  const fs::path output = out_ / "words.txt";
  fixtures::write_file(output, "old");
  const ToolFinished finished = run(ExportText{1, {1, 0, 1}, output});
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(finished.result)) << finished.cause;
  EXPECT_EQ(std::get<std::vector<fs::path>>(finished.result), std::vector<fs::path>{output});
  const std::string text = fixtures::read_file(output);
  ASSERT_EQ(text.rfind("\xEF\xBB\xBF\r\n\r\n", 0), 0u) << text;
  const std::string middle = text.substr(7, text.size() - 11);
  EXPECT_NE(middle.find("한국어"), std::string::npos) << middle;
  EXPECT_NE(middle.find("A\xF0\x9F\x98\x80"), std::string::npos) << middle;
  EXPECT_EQ(middle.find("\xEF\xBF\xBD"), std::string::npos);  // the lone half left out
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
  EXPECT_EQ(names_in(out_), (std::set<std::string>{"words.txt"}));  // no .part left
}

// Writing text onto the open PDF must fail, and the file still starts with %PDF afterwards.
TEST_F(Export, TextIsNeverWrittenOverAnOpenDocument) {
  open(1, dir_ / "report.pdf");
  const ToolFinished finished = run(ExportText{1, {0}, dir_ / "report.pdf"});
  ASSERT_TRUE(std::holds_alternative<Message>(finished.result));
  EXPECT_EQ(fixtures::read_file(dir_ / "report.pdf").rfind("%PDF", 0), 0u);
}

}  // namespace
}  // namespace brisvel
