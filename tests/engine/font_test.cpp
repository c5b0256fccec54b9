// New text on pages: the font policy with real PDFium objects, and the
// default font cut down when the document is saved.
#include <gtest/gtest.h>

// qpdf's own recommendation: its pointer type is a plain shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <algorithm>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>

#include "direct_engine.h"
#include "fonts/default_font.h"
#include "fonts/text_image.h"
#include "engine/ops/font_embedding.h"
#include "engine/ops/line_object.h"
#include "engine/ops/passwords.h"
#include "engine/ops/save.h"
#include "fixtures/pdf_writer.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::TempDir;
using fonts::LineFont;
namespace fs = std::filesystem;

constexpr int kTextObject = 1;   // FPDF_PAGEOBJ_TEXT
constexpr int kImageObject = 3;  // FPDF_PAGEOBJ_IMAGE

// Ten pixels a character, full coverage, so picture sizes are known exactly.
class BlockRasterizer final : public fonts::TextRasterizer {
 public:
  std::optional<fonts::LinePicture> draw_line(std::u32string_view text, int pixel_size) override {
    const int width = 10 * static_cast<int>(text.size()) + 2;
    fonts::LinePicture picture{
        {width, pixel_size, std::vector<uint8_t>(size_t(width) * pixel_size, 255)},
        std::vector<double>{}};
    for (size_t k = 0; k <= text.size(); ++k) picture.caret_offsets->push_back(10.0 * k);
    return picture;
  }
  std::optional<fonts::TextExtent> measure_label(std::u32string_view, int,
                                                 const fonts::DefaultFont*) override {
    return std::nullopt;
  }
  std::optional<fonts::CoverageImage> draw_label(std::u32string_view, int, int, int, int,
                                                 const fonts::DefaultFont*) override {
    return std::nullopt;
  }
};

const fonts::DefaultFont& nanum() {
  const fonts::DefaultFont* font = fonts::default_font();
  if (!font) throw std::runtime_error("no default font: run tools/setup.sh");
  return *font;
}

class FontWriting : public ::testing::Test {
 protected:
  void open(DocId doc, const fs::path& path, std::optional<std::string> password = std::nullopt) {
    e_.only<DocumentOpened>(OpenDocument{path, std::move(password), doc});
  }
  fs::path blank_pdf() {
    FixtureDocument doc;
    doc.pages.push_back({300, 200, 0, ""});
    fixtures::write_file(dir_ / "blank.pdf", fixtures::make_pdf(doc));
    return dir_ / "blank.pdf";
  }
  // A blank page encrypted with user password "u", opened with it, and a
  // line of Korean text written on it with the default font.
  void open_locked_with_text(DocId doc) {
    ASSERT_TRUE(fixtures::encrypt_with_qpdf(blank_pdf(), dir_ / "locked.pdf", "u", "o"));
    open(doc, dir_ / "locked.pdf", "u");
    write_line(doc, "가나다", 20, 100);
  }
  const pdfium::PdfiumLibrary& lib() { return e_.engine->lib(); }
  DocumentEntry& entry(DocId doc) { return *e_.engine->document(doc); }
  LineServices services(const fonts::DefaultFont* font = &nanum()) {
    return LineServices{lib(), font, &rasterizer_,
                        [this](uint32_t index) { return e_.engine->page(1, index); }};
  }

  // Makes the line and puts it on page 0 at (x, y).
  void write_line(DocId doc, const std::string& text, float x, float y, float size = 24) {
    auto line = make_line_object(services(), entry(doc), LineRequest{std::nullopt, text, size});
    ASSERT_TRUE(line) << text;
    FPDF_PAGE page = e_.engine->page(doc, 0);
    ASSERT_NE(page, nullptr);
    lib().FPDFPageObj_Transform(line->object.get(), 1, 0, 0, 1, x, y);
    lib().FPDFPage_InsertObject(page, line->object.release());
    ASSERT_TRUE(lib().FPDFPage_GenerateContent(page));
  }

  Bytes unsubset(DocId doc) {
    return std::get<Bytes>(saved_bytes(lib(), entry(doc).document(), pdfium::kSaveNoIncremental));
  }
  Bytes saved(DocId doc) { return std::get<Bytes>(current_document_bytes(*e_.engine, doc)); }

  // Page 0 of a PDF held in memory, rendered white-backed at 1 pixel a point.
  std::vector<uint8_t> render(const Bytes& pdf, const char* password = nullptr) {
    pdfium::DocumentHandle doc(&lib(),
                               lib().FPDF_LoadMemDocument64(pdf.data(), pdf.size(), password));
    if (!doc) return {};
    pdfium::PageHandle page(&lib(), lib().FPDF_LoadPage(doc.get(), 0));
    if (!page) return {};
    constexpr int kW = 300, kH = 200;
    std::vector<uint8_t> pixels(kW * kH * 4);
    pdfium::BitmapHandle bitmap(
        &lib(), lib().FPDFBitmap_CreateEx(kW, kH, pdfium::kBitmapBGRx, pixels.data(), kW * 4));
    lib().FPDFBitmap_FillRect(bitmap.get(), 0, 0, kW, kH, 0xFFFFFFFF);
    lib().FPDF_RenderPageBitmap(bitmap.get(), page.get(), 0, 0, kW, kH, 0, 0);
    return pixels;
  }
  static size_t dark_pixels(const std::vector<uint8_t>& pixels) {
    size_t dark = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) dark += pixels[i] < 128;
    return dark;
  }

  TempDir dir_;
  testing::DirectEngine e_;
  BlockRasterizer rasterizer_;
};

TEST_F(FontWriting, ThePolicyPicksTheFontThatCanShowTheText) {
  open(1, blank_pdf());
  struct Case {
    const char* what;
    std::optional<std::string> name;
    const char* text;
    bool default_font_present;
    LineFont font;
    bool fallback;
    int type;
  };
  const std::string sentinel(fonts::kDefaultFontFamily);
  const Case cases[] = {
      {"plain ASCII", std::nullopt, "Hello", true, LineFont::Helvetica, false, kTextObject},
      {"Hangul", std::nullopt, "Hello 가나", true, LineFont::DefaultFont, false, kTextObject},
      {"the default font by name", sentinel, "abc", true, LineFont::DefaultFont, false,
       kTextObject},
      {"an unknown name", "Unknown", "abc", true, LineFont::Helvetica, true, kTextObject},
      {"an unknown name, Hangul", "Unknown", "가", true, LineFont::DefaultFont, true, kTextObject},
      {"a character no font has", std::nullopt, "가 😀", true, LineFont::Picture, true,
       kImageObject},
      {"no default font", std::nullopt, "가나", false, LineFont::Picture, true, kImageObject},
      {"no default font, by name", sentinel, "abc", false, LineFont::Helvetica, true, kTextObject},
  };
  for (const Case& c : cases) {
    const LineServices with = services(c.default_font_present ? &nanum() : nullptr);
    auto line = make_line_object(with, entry(1), LineRequest{c.name, c.text, 10});
    ASSERT_TRUE(line) << c.what;
    EXPECT_EQ(line->font, c.font) << c.what;
    EXPECT_EQ(line->fallback, c.fallback) << c.what;
    EXPECT_EQ(lib().FPDFPageObj_GetType(line->object.get()), c.type) << c.what;
    EXPECT_DOUBLE_EQ(line->height, 12.0) << c.what;
    EXPECT_NEAR(line->descent, -2.2, 1e-9) << c.what;
    EXPECT_GT(line->width, 1.0) << c.what;
    EXPECT_EQ(line->caret_offsets.has_value(), c.font == LineFont::Picture) << c.what;
  }
  // Only the lines in the default font count towards its subset.
  EXPECT_EQ(entry(1).fonts().used_chars,
            (std::set<char32_t>{U'H', U'e', U'l', U'o', U' ', U'가', U'나', U'a', U'b', U'c'}));
  // Without a picture maker, text no font shows cannot be written.
  EXPECT_FALSE(make_line_object(LineServices{lib(), nullptr, nullptr, {}}, entry(1),
                                LineRequest{std::nullopt, "가", 10}));
}

TEST_F(FontWriting, APictureStandsOnTheBaselineAtThreePixelsAPoint) {
  open(1, blank_pdf());
  auto line = make_line_object(services(), entry(1), LineRequest{std::nullopt, "가 😀", 10});
  ASSERT_TRUE(line);
  // BlockRasterizer: 3 characters -> 32 x 30 pixels.
  EXPECT_NEAR(line->scale_x, 32 / 3.0, 1e-9);
  EXPECT_NEAR(line->scale_y, 10.0, 1e-9);
  float left = 0, bottom = 0, right = 0, top = 0;
  ASSERT_TRUE(lib().FPDFPageObj_GetBounds(line->object.get(), &left, &bottom, &right, &top));
  EXPECT_NEAR(bottom, -2.2, 0.01);
  EXPECT_NEAR(top, 10 - 2.2, 0.01);
  EXPECT_NEAR(right - left, 32 / 3.0, 0.01);
  EXPECT_EQ(*line->caret_offsets, (std::vector<double>{0, 10 / 3.0, 20 / 3.0, 30 / 3.0}));
}

TEST_F(FontWriting, ADocumentFontIsReusedOnlyForCharactersItAlreadyDrew) {
  FixtureDocument doc;
  doc.pages.push_back({300, 200, 0, fixtures::text_at(20, 100, 20, "Hello 가")});
  // Enough other pages to push the first out of the page cache.
  for (int p = 1; p < 16; ++p) doc.pages.push_back({300, 200, 0, ""});
  std::string pdf = fixtures::make_pdf(doc);
  // Same length, so the cross-reference offsets stay right: a subset tag and another name.
  for (size_t at; (at = pdf.find("/NanumGothic")) != std::string::npos;)
    pdf.replace(at, 12, "/ABCDEF+Foox");
  fixtures::write_file(dir_ / "subset.pdf", pdf);
  open(1, dir_ / "subset.pdf");
  learn_document_fonts(*e_.engine, 1, 0);
  const auto& map = entry(1).fonts().font_map;
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map[0].base_name, "ABCDEF+Foox");
  EXPECT_TRUE(map[0].embedded);
  EXPECT_TRUE(map[0].chars_drawn.contains(U'가'));
  EXPECT_GE(map[0].use_count, 6u);

  struct Case {
    const char* name;
    const char* text;
    LineFont font;
    bool fallback;
  } cases[] = {
      {"Foox", "Hole", LineFont::DocumentFont, false},
      {"ABCDEF+Foox", "가 Hello", LineFont::DocumentFont, false},
      {"Foox", "Hx", LineFont::Helvetica, true},  // 'x' may have no glyph in the subset
      {"Foox", "나", LineFont::DefaultFont, true},
      {"Foo", "Hole", LineFont::Helvetica, true},
  };
  for (const Case& c : cases) {
    // The font's page has gone from the cache, and PDFium may have let its
    // font go with it: the font is found again through the page.
    for (uint32_t p = 4; p < 16; ++p) ASSERT_NE(e_.engine->page(1, p), nullptr);
    auto line = make_line_object(services(), entry(1), LineRequest{c.name, c.text, 10});
    ASSERT_TRUE(line) << c.name << " " << c.text;
    EXPECT_EQ(line->font, c.font) << c.name << " " << c.text;
    EXPECT_EQ(line->fallback, c.fallback) << c.name << " " << c.text;
    if (c.font == LineFont::DocumentFont) {
      EXPECT_EQ(lib().FPDFTextObj_GetFont(line->object.get()), map[0].handle);
    }
  }
}

TEST(FontMapPages, NeighboursAndTheFirstPagesWithTheSessionPageLast) {
  struct Case {
    uint32_t page, count;
    std::vector<uint32_t> pages;
  } cases[] = {
      {5, 10, {0, 1, 2, 3, 4, 6, 7, 5}},
      {0, 10, {1, 2, 3, 0}},
      {9, 10, {0, 1, 2, 3, 7, 8, 9}},
      {1, 2, {0, 1}},
      {0, 1, {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(font_map_pages(c.page, c.count), c.pages) << c.page;
}

// Glyph-id streams of FontFile2 with their Length1, as qpdf reads them.
std::vector<std::pair<long long, size_t>> font_programs(const Bytes& pdf) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("saved", reinterpret_cast<const char*>(pdf.data()), pdf.size());
  std::vector<std::pair<long long, size_t>> found;
  for (QPDFObjectHandle& o : q.getAllObjects())
    if (o.isStream() && o.getDict().getKey("/Length1").isInteger())
      found.emplace_back(o.getDict().getKey("/Length1").getIntValue(),
                         o.getStreamData(qpdf_dl_generalized)->getSize());
  return found;
}

TEST_F(FontWriting, SavingCutsTheDefaultFontDownAndDrawsTheSame) {
  open(1, blank_pdf());
  write_line(1, "가나다", 20, 100);
  ASSERT_TRUE(needs_font_subset(entry(1)));
  const Bytes full = unsubset(1);
  const Bytes small = saved(1);
  EXPECT_LT(small.size(), full.size() / 5) << full.size() << " -> " << small.size();
  const auto programs = font_programs(small);
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(static_cast<size_t>(programs[0].first), programs[0].second);
  EXPECT_LT(programs[0].second, nanum().bytes().size() / 10);

  const auto before = render(full);
  const auto after = render(small);
  EXPECT_GT(dark_pixels(before), 50u) << "the text is drawn";
  EXPECT_EQ(before, after);

  // "Save as" takes the same route.
  const ToolOutcome done = run_save_as(*e_.engine, SaveAs{1, dir_ / "out.pdf"});
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(done));
  EXPECT_LT(fs::file_size(dir_ / "out.pdf"), full.size() / 5);
  EXPECT_EQ(render(Bytes(small)), render([&] {
              const std::string s = fixtures::read_file(dir_ / "out.pdf");
              return Bytes(s.begin(), s.end());
            }()));
}

std::string without_id(const Bytes& pdf) {
  std::string text(pdf.begin(), pdf.end());
  const size_t at = text.rfind("/ID[");
  if (at != std::string::npos) text.erase(at, text.find(']', at) - at);
  return text;
}

TEST_F(FontWriting, WithoutDefaultFontTextSavingKeepsPdfiumsBytes) {
  open(1, blank_pdf());
  write_line(1, "Hello", 20, 100);
  EXPECT_FALSE(needs_font_subset(entry(1)));
  // PDFium gives each save a fresh file identifier; all else is the same.
  EXPECT_EQ(without_id(saved(1)), without_id(unsubset(1)));
  // Bytes with no stream that is the whole font come back as they were.
  const Bytes pdf = unsubset(1);
  EXPECT_EQ(subset_default_font(pdf, nanum(), {U'가'}), pdf);
}

TEST_F(FontWriting, AStreamOfTheRightLengthButOtherBytesIsLeftAlone) {
  open(1, blank_pdf());
  write_line(1, "가", 20, 100);
  QPDF q;
  q.setSuppressWarnings(true);
  const Bytes full = unsubset(1);
  q.processMemoryFile("full", reinterpret_cast<const char*>(full.data()), full.size());
  size_t changed = 0;
  for (QPDFObjectHandle& o : q.getAllObjects()) {
    if (!o.isStream() || !o.getDict().getKey("/Length1").isInteger()) continue;
    auto data = o.getStreamData(qpdf_dl_generalized);
    std::string bytes(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    bytes[bytes.size() / 2] ^= 0x55;
    o.replaceStreamData(bytes, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    ++changed;
  }
  ASSERT_EQ(changed, 1u);
  QPDFWriter w(q);
  w.setOutputMemory();
  w.write();
  auto written = w.getBufferSharedPointer();
  const Bytes other(written->getBuffer(), written->getBuffer() + written->getSize());
  EXPECT_EQ(subset_default_font(other, nanum(), {U'가'}), other);
}

TEST_F(FontWriting, AFontTheDocumentAlreadyHeldIsNeverCutDown) {
  // A file that carries the whole default font with text of its own, as an
  // earlier save without subsetting (or another program) leaves it.
  open(1, blank_pdf());
  write_line(1, "가나다", 20, 100);
  const Bytes full = unsubset(1);
  fixtures::write_file(dir_ / "full.pdf", std::string(full.begin(), full.end()));
  open(2, dir_ / "full.pdf");
  write_line(2, "라", 20, 50);
  EXPECT_EQ(entry(2).fonts().default_font_preexisting, true);
  EXPECT_FALSE(needs_font_subset(entry(2)));

  const Bytes kept = saved(2);
  EXPECT_EQ(render(kept), render(unsubset(2)));
  // What cutting it down to this session's characters would have done: the
  // text that was there before loses its glyphs.
  const auto cut = subset_default_font(kept, nanum(), {U'라'});
  ASSERT_LT(cut.size(), kept.size());
  EXPECT_NE(render(cut), render(kept));
}

TEST_F(FontWriting, AnEncryptedDocumentKeepsItsWholeFont) {
  open_locked_with_text(1);
  const Bytes bytes = saved(1);
  EXPECT_GT(bytes.size(), nanum().bytes().size() / 2) << "the whole font stays";
  EXPECT_GT(dark_pixels(render(bytes, "u")), 50u);
}

// A copy made without the password, or with a new one, is written from plain
// bytes: the font is cut down there as in any save.
TEST_F(FontWriting, CopiesWithANewPasswordOrNoneCutTheFontDownToo) {
  open_locked_with_text(1);
  const auto file_bytes = [](const fs::path& path) {
    const std::string text = fixtures::read_file(path);
    return Bytes(text.begin(), text.end());
  };

  const fs::path open_copy = dir_ / "open.pdf";
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(
      handle(*e_.engine, RemovePassword{1, open_copy})));
  const Bytes unprotected = file_bytes(open_copy);
  EXPECT_LT(unprotected.size(), nanum().bytes().size() / 10);
  EXPECT_GT(dark_pixels(render(unprotected)), 50u);

  const fs::path new_copy = dir_ / "new.pdf";
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(
      handle(*e_.engine, AddPassword{1, "new", new_copy})));
  const Bytes protected_copy = file_bytes(new_copy);
  EXPECT_LT(protected_copy.size(), nanum().bytes().size() / 10);
  EXPECT_GT(dark_pixels(render(protected_copy, "new")), 50u);
  EXPECT_EQ(render(protected_copy, "new"), render(unprotected));
}

}  // namespace
}  // namespace brisvel
