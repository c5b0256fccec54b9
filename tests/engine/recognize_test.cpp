// Text recognition: the glyph-less font, the layer's content lines, which pages
// are recognised at what size, and whole runs with a recogniser of known
// words, read back through PDFium as find, selection and copy read them.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "direct_engine.h"
#include "fonts/glyphless_font.h"
#include "fonts/sfnt.h"
#include "engine/ocr/recognizer.h"
#include "engine/ops/page_text.h"
#include "engine/ops/recognize.h"
#include "engine/output_render.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"
#include "pages_fixture.h"
#include "unicode/white_space.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::FixturePage;
namespace fs = std::filesystem;

// Reads a big-endian 32-bit value at byte offset at. vector::at throws if any of the four bytes is
// out of range, so a short font fails the test instead of reading past the end.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b.at(at)} << 24 | uint32_t{b.at(at + 1)} << 16 | uint32_t{b.at(at + 2)} << 8 |
         b.at(at + 3);
}
// Big-endian 16-bit counterpart of u32_at, also bounds-checked through at.
uint16_t u16_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1));
}

// ---- The font ---------------------------------------------------------------------------

TEST(GlyphlessFont, HasNineCheckedTablesAndABoxGlyph) {
  const std::vector<uint8_t> font = fonts::glyphless_font_bytes();
  // 156 bytes is the 12-byte header plus nine 16-byte table records, which is where the first
  // table's data begins.
  ASSERT_GE(font.size(), 156u);
  // 0x00010000 is the sfnt version for TrueType outlines, and offset 4 holds the table count,
  // nine.
  EXPECT_EQ(u32_at(font, 0), 0x00010000u);
  EXPECT_EQ(u16_at(font, 4), 9);
  // The search fields follow from nine tables. 16 times the largest power of two not above 9 is
  // 128, its log2 is 3, and 9 * 16 - 128 is 16.
  EXPECT_EQ(u16_at(font, 6), 128);  // searchRange
  EXPECT_EQ(u16_at(font, 8), 3);    // entrySelector
  EXPECT_EQ(u16_at(font, 10), 16);  // rangeShift
  // Pinning the whole-font checksum makes any byte change to the font show up here.
  EXPECT_EQ(fonts::sfnt_checksum(font), 0xB1B0AFBAu);

  const struct {
    std::string_view tag;
    uint32_t length;
  } expected[] = {{"cmap", 36}, {"glyf", 34}, {"head", 54}, {"hhea", 36}, {"hmtx", 4},
                  {"loca", 4},  {"maxp", 32}, {"name", 6},  {"post", 32}};
  size_t next_data = 156;
  for (size_t i = 0; i < std::size(expected); ++i) {
    // Record i starts after the 12-byte header, at 16 bytes per record: tag, checksum, offset,
    // length.
    const size_t record = 12 + 16 * i;
    const std::string tag(font.begin() + record, font.begin() + record + 4);
    SCOPED_TRACE(tag);
    EXPECT_EQ(tag, expected[i].tag);
    const uint32_t offset = u32_at(font, record + 8), length = u32_at(font, record + 12);
    // Each table's data starts where the previous padded table ended, so the tables are packed
    // with no gaps.
    EXPECT_EQ(offset, next_data);
    EXPECT_EQ(length, expected[i].length);
    ASSERT_LE(size_t{offset} + length, font.size());
    std::vector<uint8_t> data(font.begin() + offset, font.begin() + offset + length);
    // The head table's checksum is taken with its checkSumAdjustment, the four bytes at offset 8,
    // zeroed.
    if (tag == "head") std::fill_n(data.begin() + 8, 4, 0);  // checkSumAdjustment
    EXPECT_EQ(u32_at(font, record + 4), fonts::sfnt_checksum(data));
    // Lengths round up to a multiple of four. The 34-byte glyf table therefore takes 36 bytes, and
    // the next table starts 36 bytes later.
    next_data = offset + ((length + 3) & ~3u);
  }
  // The last padded table must end exactly at the end of the file, leaving no trailing bytes.
  EXPECT_EQ(next_data, font.size());

  const auto parsed = fonts::SfntFont::parse(font);
  ASSERT_TRUE(parsed);
  const auto cmap = parsed->tables.find("cmap");
  // The 4-byte cmap header and one 8-byte encoding record put the subtable at +12. Its length
  // follows the format field at +2, and 12 + 24 fills the 36-byte table.
  EXPECT_EQ(u16_at(font, cmap->offset + 12 + 2), 24);  // format 4 subtable length
  EXPECT_EQ(parsed->glyph_count(), 1);
  EXPECT_TRUE(parsed->has_truetype_outlines());
  // Glyph 0: one contour of four points filling 0,0-500,1000.
  const auto glyf = parsed->tables.find("glyf")->offset;
  // The glyph header is the contour count at +0, then xMin, yMin, xMax and yMax, so +6 and +8 are
  // the right and top edges.
  EXPECT_EQ(u16_at(font, glyf), 1);
  EXPECT_EQ(u16_at(font, glyf + 6), 500);
  EXPECT_EQ(u16_at(font, glyf + 8), 1000);
  const auto loca = parsed->tables.find("loca")->offset;
  // A 4-byte loca holds two 16-bit entries, the short form that stores offsets halved. The second
  // entry, 17, marks the end of the 34-byte glyph.
  EXPECT_EQ(u16_at(font, loca + 2), 17);
  const auto maxp = parsed->tables.find("maxp")->offset;
  EXPECT_EQ(u16_at(font, maxp + 6), 4);  // maxPoints
  EXPECT_EQ(u16_at(font, maxp + 8), 1);  // maxContours
}

// ---- Content lines ------------------------------------------------------------------------

TEST(TextLayerLine, PlacesStretchesAndEncodesEachWord) {
  // Flips y about the 792-point page height: a display point x, y lands at x, 792 - y.
  const DisplayToPdf upright{1, 0, 0, -1, 0, 792};
  // /Rotate 90 on a 612 x 792 page: display x runs up the page, y to the right.
  const DisplayToPdf turned{0, 1, 1, 0, 0, 0};
  // Each Tm origin is the word box's lower-left display corner, x and y + h, mapped to PDF space.
  // Hello's 100, 130 becomes 100, 662; on the turned page 50, 70 becomes 70, 50, and the matrix
  // turns the text a quarter turn.
  const struct {
    DisplayToPdf t;
    RecognizedWord word;
    std::optional<std::string> line;
  } cases[] = {
      {upright, {"Hello", 100, 100, 200, 30},
       "1.0000 0.0000 0.0000 1.0000 100.000 662.000 Tm 266.67 Tz /ZizavuVAV 30.00 Tf "
       "<00480065006C006C006F> Tj\n"},
      // A character past U+FFFF is a surrogate pair: two codes, two widths.
      {upright, {"\xF0\x9F\x98\x80", 10, 20, 200, 30},
       "1.0000 0.0000 0.0000 1.0000 10.000 742.000 Tm 666.67 Tz /ZizavuVAV 30.00 Tf "
       "<D83DDE00> Tj\n"},
      {turned, {"\xEC\x95\x88", 50, 60, 12.5f, 10},
       "0.0000 1.0000 -1.0000 0.0000 70.000 50.000 Tm 250.00 Tz /ZizavuVAV 10.00 Tf <C548> Tj\n"},
      {upright, {"low", 0, 0, 100, 0.4f}, std::nullopt},
      {upright, {"thin", 0, 0, 0.5f, 20}, std::nullopt},
      {upright, {"", 0, 0, 100, 20}, std::nullopt},
  };
  // Tz stretches each run to its box width at half the font size per code. Hello gives 200 / (5 *
  // 0.5 * 30) = 2.6667, printed as 266.67. The two-code pair gives 200 / 30, and the one Korean
  // code gives 12.5 / 5 = 250 percent. A box 0.4 high, a box 0.5 wide or an empty word gives no
  // line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word.text);
    EXPECT_EQ(word_line(c.t, c.word), c.line);
  }
  // Content syntax in a word stays hex codes.
  const auto injected = word_line(upright, {") Tj (x", 0, 0, 50, 10});
  ASSERT_TRUE(injected);
  // Every character goes out as a hex code inside angle brackets, so no ')' can end a string and
  // start a new operator.
  EXPECT_EQ(injected->find(')'), std::string::npos);
}

TEST(TextLayerLine, PageContentClosesTheSharedSaveFirst) {
  // The second word is empty, so it must add no line.
  RecognizedPage page{0, {{"a", 1, 1, 10, 10}, {"", 0, 0, 10, 10}}, {1, 0, 0, -1, 0, 100}};
  const std::string content = layer_content(page);
  // The leading Q closes the shared save before the layer opens its own q. 3 Tr is the PDF render
  // mode that neither fills nor strokes, which keeps the layer invisible.
  EXPECT_TRUE(content.starts_with("Q\nq\nBT\n3 Tr\n")) << content;
  EXPECT_TRUE(content.ends_with("Tj\nET\nQ\n")) << content;
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 7);  // one line for one word
}

// ---- Which pages, what size ---------------------------------------------------------------

TEST(NeedsOcr, CountsCharactersNotCodeUnitsOrBlanks) {
  // Fewer than three counted characters means a page needs recognition. Blanks and lone surrogate
  // halves add nothing, and a surrogate pair counts once, so two emoji in four units still need
  // it, while adding 'x' makes three.
  const struct {
    std::vector<uint32_t> units;
    bool needs;
  } cases[] = {
      {{}, true},
      {{'a', 'b'}, true},
      {{'a', 'b', 'c'}, false},
      {{'a', ' ', 'b', '\r', '\n', 0x3000}, true},
      {{0xD83D, 0xDE00, 0xD83D, 0xDE00}, true},  // two emoji, four code units
      {{0xD83D, 0xDE00, 0xD83D, 0xDE00, 'x'}, false},
      {{0x1F600, 0x1F600, 0x1F600}, false},  // already whole code points
      {{0xD83D, 0xD83D, 0xD83D, 0}, true},   // lone halves are nothing
      {{0xFFFE, 0xFFFF, 0, 'a'}, true},
  };
  // PrintToString labels a failing case with its code units.
  for (const auto& c : cases) EXPECT_EQ(needs_ocr(c.units), c.needs) << ::testing::PrintToString(c.units);
}

TEST(OcrScale, CapsByTheLimitAndByTwoHundredTwentyPpi) {
  // Each side is points * 220 / 72 rounded, unless the longer side would pass the limit, which is
  // first clamped to 500..10000. A4 gives 2572.4, so 2572, under 2600. At limit 400 the longer
  // side is 500 and the shorter 595.28 / 841.89 * 500 = 353.5, so 354. 5000 points would need
  // 15278, so it is held at 10000. A zero page still gets 1 x 1.
  const struct {
    float w, h;
    uint32_t limit;
    uint32_t width, height;
  } cases[] = {
      {595.28f, 841.89f, 2600, 1819, 2572},  // A4: 220 ppi is the smaller cap
      {595.28f, 841.89f, 400, 354, 500},     // the limit is clamped up to 500
      {5000, 2500, 20000, 10000, 5000},      // and down to 10000
      {3000, 3000, 2600, 2600, 2600},
      {0, 0, 2600, 1, 1},
  };
  for (const auto& c : cases) {
    const OcrScale s = ocr_scale(c.w, c.h, c.limit);
    EXPECT_EQ(s.width, c.width) << c.w << " x " << c.h << " at " << c.limit;
    EXPECT_EQ(s.height, c.height) << c.w << " x " << c.h << " at " << c.limit;
    // In every case the scale stays at or below kOcrMaxScale.
    EXPECT_LE(s.scale, kOcrMaxScale);
  }
}

// ---- Runs with known words ------------------------------------------------------------------

// A word as a fraction of the picture it is found in, so the same words land
// on the same spot of the page whatever the render size.
struct PlacedWord {
  std::string text;
  // x and w are fractions of the image width, y and h of its height.
  float x, y, w, h;
};

// A recognizer that ignores the pixels and returns its fixed words scaled to each image's size,
// counting every call through a reference into the fixture.
class KnownWords final : public ocr::Recognizer {
 public:
  // calls is held by reference and must outlive this recognizer; the fixture's calls_ does.
  KnownWords(std::vector<PlacedWord> words, int& calls) : words_(std::move(words)), calls_(calls) {}
  std::optional<std::vector<ocr::PixelWord>> recognize(const ocr::GreyImage& image,
                                                       int /*ppi*/) override {
    ++calls_;
    std::vector<ocr::PixelWord> found;
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    for (const PlacedWord& p : words_) found.push_back({p.text, p.x * w, p.y * h, p.w * w, p.h * h});
    return found;
  }

 private:
  std::vector<PlacedWord> words_;
  int& calls_;
};

// Wraps tr's choice between the two texts in a std::string so it can be compared with notice text.
std::string message(std::string_view korean, std::string_view english) {
  return std::string(tr(korean, english));
}

class RecognizeRun : public ::testing::Test {
 protected:
  // Writes the fixture as docN.pdf and opens it, expecting the open to emit only a DocumentOpened
  // event.
  void open(const FixtureDocument& document, DocId doc = 1) {
    const fs::path path = dir_ / ("doc" + std::to_string(doc) + ".pdf");
    fixtures::write_file(path, fixtures::make_pdf(document));
    e_.only<DocumentOpened>(OpenDocument{path, std::nullopt, doc});
  }
  void recognise_with(std::vector<PlacedWord> words) {
    // Each time the engine asks for a recognizer, a fresh KnownWords is built and engines_ goes
    // up. All of them share calls_, so calls_ counts recognised pages across engines.
    e_.engine->set_recognizer_source([this, words] {
      ++engines_;
      return std::make_unique<KnownWords>(words, calls_);
    });
  }
  std::vector<EngineEvent> run(DocId doc = 1) {
    e_.engine->handle(RecognizeText{doc});
    return e_.events();
  }
  // Scans from the end for the newest Notice and returns an empty string if there is none.
  std::string last_notice(const std::vector<EngineEvent>& events) {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (const auto* notice = std::get_if<Notice>(&*it)) return notice->text;
    return {};
  }
  // Undo depth of the document, used to check whether a run recorded an undo step.
  uint32_t depth(DocId doc = 1) { return e_.engine->undo_stacks().depth(doc); }

  testing::DirectEngine e_;
  fixtures::TempDir dir_;
  int calls_ = 0;
  int engines_ = 0;
};

// A page with one filled rectangle and no text, so it has no characters to count and needs
// recognition.
FixturePage scanned_page(float w, float h, int rotate = 0) {
  return {w, h, rotate, fixtures::filled_rect(20, 20, w / 2, h / 3, 0.2f, 0.3f, 0.8f)};
}

TEST_F(RecognizeRun, LayerLiesOverTheWordsOnUprightAndTurnedPages) {
  const std::vector<PlacedWord> words = {{"Hello", 0.1f, 0.2f, 0.5f, 0.06f},
                                         {"\xF0\x9F\x98\x80x", 0.2f, 0.6f, 0.3f, 0.05f}};
  recognise_with(words);
  for (int rotate : {0, 90, 270}) {
    SCOPED_TRACE(rotate);
    // Each rotation opens its own document, 10, 100 and 280, so the runs share no state.
    const DocId doc = static_cast<DocId>(10 + rotate);
    FixtureDocument document;
    document.pages.push_back(scanned_page(300, 400, rotate));
    open(document, doc);
    // The displayed size already accounts for /Rotate, so the words' fractions map onto display
    // coordinates the same way at every rotation.
    const PageSize size = displayed_page_size(*e_.engine, doc, 0);
    const OutputRender before = render_for_output(*e_.engine, doc, 0, 150, 150);

    const auto events = run(doc);
    // The four events are: a progress notice for page 1 of 1, a DocumentFlag, the change with one
    // undo step, and the final notice with pages and words, here 1 and 2.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(std::get<Notice>(events[0]).text, message("글자 인식 중…", "Recognizing text…") + " 1 / 1");
    EXPECT_TRUE(std::holds_alternative<DocumentFlag>(events[1]));
    EXPECT_EQ(std::get<DocumentChanged>(events[2]).undo_depth, 1u);
    EXPECT_EQ(std::get<Notice>(events[3]).text, message("글자를 인식했습니다", "Text recognized") + ": 1 (2)");

    // The layer cannot be seen.
    EXPECT_EQ(render_for_output(*e_.engine, doc, 0, 150, 150), before);

    const PageChars text = load_page_text(*e_.engine, doc, 0);
    std::u32string letters;
    std::vector<CharBox> boxes;
    // White space is skipped so the letters match the two words alone, and boxes stays aligned
    // index for index with letters.
    for (size_t i = 0; i < text.chars.size(); ++i) {
      if (is_white_space(text.chars[i])) continue;
      letters += text.chars[i];
      boxes.push_back(text.boxes[i]);
    }
    ASSERT_EQ(letters, U"Hello\U0001F600x");
    for (size_t i = 0; i < letters.size(); ++i) {
      // Letters 0 to 4 are Hello, and 5 and 6 belong to the second word.
      const PlacedWord& word = words[i < 5 ? 0 : 1];
      const CharBox& box = boxes[i];
      SCOPED_TRACE(i);
      EXPECT_GT(box.h, 0.0f);
      // Each box must lie inside its word's area on the displayed page, allowing one unit of slack
      // each way.
      EXPECT_GE(box.x, word.x * size.w - 1);
      EXPECT_LE(box.x + box.w, (word.x + word.w) * size.w + 1);
      EXPECT_GE(box.y, word.y * size.h - 1);
      EXPECT_LE(box.y + box.h, (word.y + word.h) * size.h + 1);
    }
    // The word's first and last characters reach its ends: the text is stretched to the box.
    EXPECT_NEAR(boxes[0].x, words[0].x * size.w, 1);
    EXPECT_NEAR(boxes[4].x + boxes[4].w, (words[0].x + words[0].w) * size.w, 1);
  }
}

TEST_F(RecognizeRun, OnlyPagesWithoutTextAreRecognisedAndUndoRestoresThem) {
  FixtureDocument document;
  document.pages.push_back(scanned_page(300, 400));
  // Three letters count as enough text, so this page is skipped.
  document.pages.push_back({300, 400, 0, fixtures::text_at(20, 300, 20, "abc")});
  // Two letters are too few, so this page is recognised along with the scanned one.
  document.pages.push_back({300, 400, 0, fixtures::text_at(20, 300, 20, "ab")});
  open(document);
  const auto texts_before = testing::open_page_texts(e_, 1, 3);
  recognise_with({{"word", 0.1f, 0.1f, 0.5f, 0.1f}});

  const std::string done = last_notice(run());
  // 2 (2) means two pages were recognised with two words in all, one per page.
  EXPECT_EQ(done, message("글자를 인식했습니다", "Text recognized") + ": 2 (2)");
  EXPECT_EQ(calls_, 2);  // page 2, with three letters, was not rendered
  // Both pages change under a single undo step.
  EXPECT_EQ(depth(), 1u);
  const auto texts_after = testing::open_page_texts(e_, 1, 3);
  EXPECT_NE(texts_after[0].find(U"word"), std::u32string::npos);
  EXPECT_EQ(texts_after[1], texts_before[1]);
  EXPECT_NE(texts_after[2].find(U"word"), std::u32string::npos);

  // One Undo reverses the whole run, and its DocumentChanged carries sizes for all three pages.
  e_.engine->handle(Undo{1});
  const auto undone = e_.events();
  ASSERT_EQ(undone.size(), 1u);
  const auto& changed = std::get<DocumentChanged>(undone[0]);
  EXPECT_EQ(changed.undo_depth, 0u);
  ASSERT_TRUE(changed.page_sizes);
  EXPECT_EQ(changed.page_sizes->size(), 3u);
  EXPECT_EQ(testing::open_page_texts(e_, 1, 3), texts_before);
}

TEST_F(RecognizeRun, FailuresLeaveTheDocumentAsItWas) {
  const std::string no_text = message("인식된 글자가 없습니다", "No text was recognized");
  const std::string no_language = message(
      "글자 인식 언어가 설치되어 있지 않습니다 (tesseract-ocr-kor 같은 Tesseract 언어 패키지를 설치하세요)",
      "No text recognition language is installed (install a Tesseract language package, such as "
      "tesseract-ocr-kor)");
  const std::string has_text =
      message("이미 글자가 들어 있는 문서입니다. 인식할 쪽이 없습니다.",
              "This document already has text. There are no pages to recognize.");
  // plain is the one scanned page; locked and restricted are encrypted copies of it made by qpdf
  // and write_restricted.
  const fs::path plain = dir_ / "plain.pdf";
  FixtureDocument scan;
  scan.pages.push_back(scanned_page(300, 400));
  fixtures::write_file(plain, fixtures::make_pdf(scan));
  const fs::path locked = dir_ / "locked.pdf";
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(plain, locked, "user", "owner"));
  const fs::path restricted = dir_ / "restricted.pdf";
  testing::write_restricted(plain, restricted, "", "owner");
  const fs::path text_only = dir_ / "text.pdf";
  FixtureDocument text;
  text.pages.push_back({300, 400, 0, fixtures::text_at(20, 300, 20, "abc")});
  fixtures::write_file(text_only, fixtures::make_pdf(text));

  // no engine gets a null recognizer, no words gets a recognizer that finds nothing, all text has
  // no page that needs recognition, and the last two open the protected copies.
  const struct {
    const char* name;
    fs::path file;
    std::optional<std::string> password;
    bool has_engine;
    std::vector<PlacedWord> words;
    std::string expected;
  } cases[] = {
      {"no engine", plain, {}, false, {}, no_language},
      {"no words", plain, {}, true, {}, no_text},
      {"all text", text_only, {}, true, {{"x", 0.1f, 0.1f, 0.5f, 0.1f}}, has_text},
      {"password", locked, "user", true, {{"x", 0.1f, 0.1f, 0.5f, 0.1f}},
       message("암호가 걸린 문서입니다. 먼저 '암호 풀기'로 암호 없는 사본을 만드세요.",
               "This document is password-protected. First make a copy without the password "
               "using Remove password.")},
      {"restricted", restricted, {}, true, {{"x", 0.1f, 0.1f, 0.5f, 0.1f}},
       message("이 문서는 암호로 이 작업이 제한되어 있습니다",
               "This document is restricted from this action by a password")},
  };
  DocId doc = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++doc;
    // Counters are reset for each case so the refusal check below sees only this case's calls.
    calls_ = engines_ = 0;
    // Each case opens under a new id, from 21 up, so no two cases share a document.
    e_.only<DocumentOpened>(OpenDocument{c.file, c.password, doc});
    const auto texts = testing::open_page_texts(e_, doc, 1);
    if (c.has_engine)
      recognise_with(c.words);
    else
      e_.engine->set_recognizer_source([this] { ++engines_; return nullptr; });
    // Progress notices may come first; the failure is the last event.
    const auto events = run(doc);
    ASSERT_FALSE(events.empty());
    ASSERT_TRUE(std::holds_alternative<Notice>(events.back()));
    const Notice& notice = std::get<Notice>(events.back());
    EXPECT_EQ(notice.text, c.expected);
    // A failure reports only notices: no flag or DocumentChanged event may appear.
    EXPECT_TRUE(std::all_of(events.begin(), events.end(),
                            [](const EngineEvent& ev) { return std::holds_alternative<Notice>(ev); }));
    // Each failure notice carries a cause besides its text.
    EXPECT_FALSE(notice.cause.empty());
    // Nothing reached the undo stack, and the page text reads as it did before.
    EXPECT_EQ(depth(doc), 0u);
    EXPECT_EQ(testing::open_page_texts(e_, doc, 1), texts);
    // Refusals found before recognition render nothing and start no engine.
    if (c.expected == has_text) {
      EXPECT_EQ(engines_, 0);
      EXPECT_EQ(calls_, 0);
    }
  }
}

TEST_F(RecognizeRun, ASharedFontDictionaryIsCopiedBeforeTheLayerFontJoinsIt) {
  // Two pages whose /Resources name one /Font dictionary object; only the
  // first one is recognised.
  FixtureDocument document;
  document.pages.push_back({300, 400, 0, fixtures::text_at(20, 300, 20, "a")});
  document.pages.push_back({300, 400, 0, fixtures::text_at(20, 300, 20, "abc")});
  const fs::path shared = dir_ / "shared.pdf";
  {
    const std::string bytes = fixtures::make_pdf(document);
    QPDF q;
    q.processMemoryFile("fixture", bytes.data(), bytes.size());
    // Page 2's font dictionary, copied shallowly, becomes one indirect object that both pages will
    // name.
    auto pages = QPDFPageDocumentHelper(q).getAllPages();
    QPDFObjectHandle fonts = q.makeIndirectObject(
        pages[1].getObjectHandle().getKey("/Resources").getKey("/Font").shallowCopy());
    // Each page gets its own copy of /Resources, but both copies point at that one /Font object.
    for (auto& page : pages) {
      QPDFObjectHandle resources = page.getObjectHandle().getKey("/Resources").shallowCopy();
      resources.replaceKey("/Font", fonts);
      page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFWriter writer(q, shared.c_str());
    writer.write();
  }
  // Page 1, with one letter, needs recognition; page 2, with three, does not.
  e_.only<DocumentOpened>(OpenDocument{shared, std::nullopt, 1});
  recognise_with({{"layer", 0.1f, 0.5f, 0.5f, 0.1f}});
  const fs::path out = dir_ / "out.pdf";
  // RecognizeTextToFile writes the recognised copy to out as job 5 instead of changing the open
  // document.
  e_.engine->handle(RunTool{RecognizeTextToFile{1, out}, 5});
  const auto events = e_.events();
  ASSERT_EQ(events.size(), 3u);  // progress, ToolFinished, the deferred notice
  const auto& result = std::get<ToolFinished>(events[1]);
  // Streaming cause shows why the job failed if the result is not a list of paths.
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(result.result)) << result.cause;
  EXPECT_EQ(std::get<std::vector<fs::path>>(result.result), std::vector<fs::path>{out});
  // 1 (1) means one page was recognised with one word.
  EXPECT_EQ(std::get<Notice>(events[2]).text, message("글자를 인식했습니다", "Text recognized") + ": 1 (1)");
  EXPECT_EQ(depth(), 0u);  // the open document is not the one that changed

  QPDF written;
  written.processFile(out.c_str());
  auto pages = QPDFPageDocumentHelper(written).getAllPages();
  ASSERT_EQ(pages.size(), 2u);
  const auto font_of = [&](size_t i) {
    return pages[i].getObjectHandle().getKey("/Resources").getKey("/Font");
  };
  // The first page's fonts hold both the layer font and the original F1, while the second page's
  // fonts lack the layer font. This shows the shared dictionary was copied before the layer font
  // was added.
  EXPECT_TRUE(font_of(0).hasKey("/ZizavuVAV"));
  EXPECT_TRUE(font_of(0).hasKey("/F1"));
  EXPECT_FALSE(font_of(1).hasKey("/ZizavuVAV"));
  const auto texts = testing::page_texts(e_, out);
  EXPECT_NE(texts[0].find(U"layer"), std::u32string::npos);

  // The same job aimed at the open document's own file is refused.
  e_.engine->handle(RunTool{RecognizeTextToFile{1, shared}, 6});
  const auto refused = e_.events();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Message>(std::get<ToolFinished>(refused[0]).result));
}

}  // namespace
}  // namespace brisvel
