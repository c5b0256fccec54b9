// Live text editing on generated pages, through the engine's requests.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/ops/save.h"
#include "engine/ops/text_edit_session.h"
#include "engine/direct_engine.h"
#include "fixtures/pdf_writer.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;
using fixtures::FixtureDocument;
using fixtures::FixturePage;
using fixtures::helvetica_text_at;

constexpr DocId kDoc = 1;

// Two paragraphs of 12-point Helvetica, each two lines 14.4 points apart,
// far enough apart to be two blocks; the first line of each fills the block.
std::string two_paragraphs() {
  // Baselines are in PDF units, measured up from the bottom of the page; 340 - 325.6 = 14.4 is 1.2
  // times the size, and the 65.6 gap to the next paragraph is what keeps the paragraphs separate.
  return helvetica_text_at(40, 340, 12, "first block runs along its line") +
         helvetica_text_at(40, 325.6, 12, "and ends here") +
         helvetica_text_at(40, 260, 12, "alpha beta gamma delta epsilon") +
         helvetica_text_at(40, 245.6, 12, "zeta eta");
}

// Each test writes a one-page PDF, opens it as kDoc in a DirectEngine and drives it with requests;
// the helpers read back PDFium's page objects and a rendering, so the tests can compare them
// before and after an edit.
class TextEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs in separate processes out of each other's directory.
    dir_ = fs::temp_directory_path() / ("text_edit_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The engine is destroyed before the directory is removed, so the files it opened are no
    // longer in use.
    e_.engine.reset();
    fs::remove_all(dir_);
  }

  void open(FixturePage page) {
    FixtureDocument doc;
    doc.pages = {std::move(page)};
    fixtures::write_file(dir_ / "doc.pdf", fixtures::make_pdf(doc));
    e_.only<DocumentOpened>(OpenDocument{dir_ / "doc.pdf", std::nullopt, kDoc});
  }

  // Handles the request; the TextEditState it sent (none when it sent none).
  std::optional<TextEditState> state_after(EngineRequest request) {
    e_.engine->handle(std::move(request));
    std::optional<TextEditState> state;
    // Every pending event is drained; if more than one TextEditState came, the last one is kept.
    for (EngineEvent& event : e_.events())
      if (auto* s = std::get_if<TextEditState>(&event)) state = std::move(*s);
    return state;
  }
  // Session 5 on page 0; add_text starts new text at the click instead of taking the paragraph
  // under it. On failure the expectation is recorded and an empty state is returned, so the test
  // can still go on.
  TextEditState begin(float x, float y, bool add_text = false) {
    auto state = state_after(BeginTextEdit{kDoc, 5, 0, PointF{x, y}, add_text});
    EXPECT_TRUE(state);
    return state.value_or(TextEditState{});
  }
  // The whole text is sent each time and replaces the session's text.
  TextEditState type(const std::string& text, float size = 12, Rgb color = {0, 0, 0},
                     std::optional<std::string> font = "Helvetica") {
    auto state = state_after(TextEditInput{kDoc, text, font, size, color});
    EXPECT_TRUE(state);
    return state.value_or(TextEditState{});
  }

  const pdfium::PdfiumLibrary& lib() { return e_.engine->lib(); }
  FPDF_PAGE page() { return e_.engine->page(kDoc, 0); }
  // These are object handles in page order, so equal vectors mean the very same objects, not
  // merely equal content.
  std::vector<FPDF_PAGEOBJECT> objects() {
    std::vector<FPDF_PAGEOBJECT> all;
    for (int i = 0; i < lib().FPDFPage_CountObjects(page()); ++i)
      all.push_back(lib().FPDFPage_GetObject(page(), i));
    return all;
  }
  // The page is rendered at half size (300 x 400 into 150 x 200) into BGRA pixels owned by the
  // vector. The white fill first gives every pixel a known value, so two renderings compare
  // exactly.
  std::vector<uint8_t> picture() {
    constexpr int kW = 150, kH = 200;
    std::vector<uint8_t> pixels(kW * kH * 4);
    FPDF_BITMAP bitmap = lib().FPDFBitmap_CreateEx(kW, kH, 4, pixels.data(), kW * 4);
    lib().FPDFBitmap_FillRect(bitmap, 0, 0, kW, kH, 0xFFFFFFFF);
    lib().FPDF_RenderPageBitmap(bitmap, page(), 0, 0, kW, kH, 0, 0);
    lib().FPDFBitmap_Destroy(bitmap);
    return pixels;
  }
  // Dropping line breaks lets text that wraps be searched as one run.
  std::u32string page_text(DocId doc) {
    auto loaded = e_.only<PageTextLoaded>(LoadPageText{doc, 0});
    std::u32string text;
    for (char32_t c : loaded.chars)
      if (c != U'\r' && c != U'\n') text += c;
    return text;
  }

  fs::path dir_;
  testing::DirectEngine e_;
};

// The click is 400 - 262 = 138 from the top, 2 points above the second paragraph's first baseline
// (400 - 260 = 140), so that paragraph is taken.
TEST_F(TextEditing, AClickTakesItsWholeParagraphAsOneLineOfText) {
  open({300, 400, 0, two_paragraphs()});
  const TextEditState state = begin(60, 400 - 262);
  EXPECT_EQ(state.session, 5u);
  EXPECT_EQ(state.text, "alpha beta gamma delta epsilon zeta eta");
  EXPECT_EQ(state.font_name, std::optional<std::string>("Helvetica"));
  EXPECT_FLOAT_EQ(state.size, 12);
  // There is one stop per caret position, one more than the characters. "alpha beta gamma delta
  // epsilon " is 31 characters, so stop 31 stands before "zeta" on the wrapped line. bottom_y
  // grows downward.
  ASSERT_EQ(state.stops.size(), state.text.size() + 1);
  // The wrapped line's stops sit one line lower than the first line's.
  EXPECT_NEAR(state.stops[31].bottom_y - state.stops[0].bottom_y, 14.4, 0.2);
}

TEST_F(TextEditing, TypingRewritesOnlyItsParagraphAndCancelRestoresThePageExactly) {
  open({300, 400, 0, two_paragraphs()});
  const std::vector<FPDF_PAGEOBJECT> before = objects();
  const std::vector<uint8_t> picture_before = picture();
  begin(60, 400 - 262);
  const TextEditState typed = type("alpha beta gamma delta epsilon zeta eta theta");
  // The stops count code points, so the UTF-8 text is decoded before counting.
  EXPECT_EQ(typed.stops.size(), from_utf8(typed.text).size() + 1);
  // The other paragraph's objects are the page's own, untouched.
  const std::vector<FPDF_PAGEOBJECT> during = objects();
  // The first two objects are the first paragraph's two lines, which keep their handles while the
  // other paragraph is replaced.
  EXPECT_EQ(std::vector(during.begin(), during.begin() + 2),
            std::vector(before.begin(), before.begin() + 2));
  EXPECT_NE(during, before);
  // Moves the edited text by (10, 20), so the rendering must differ.
  state_after(TextEditCommand{kDoc, 10, 20});
  EXPECT_NE(picture(), picture_before);

  // EndTextEdit{0} cancels (1 commits): the former objects come back by handle and no undo step is
  // recorded.
  e_.engine->handle(EndTextEdit{0});
  EXPECT_EQ(objects(), before);
  EXPECT_EQ(picture(), picture_before);
  EXPECT_EQ(e_.engine->undo_stacks().depth(kDoc), 0u);
}

TEST_F(TextEditing, CommitIsOneUndoStepThatPutsTheFormerObjectsBack) {
  open({300, 400, 0, two_paragraphs()});
  const std::vector<FPDF_PAGEOBJECT> before = objects();
  const std::vector<uint8_t> picture_before = picture();
  begin(60, 400 - 262);
  type("alpha beta");
  // Two inputs in one session still make a single undo step.
  type("alpha beta and more words typed in the box");
  e_.engine->handle(EndTextEdit{1});
  // Drains the events the commit sent before the next request.
  e_.events();
  EXPECT_EQ(e_.engine->undo_stacks().depth(kDoc), 1u);
  EXPECT_NE(page_text(kDoc).find(U"and more words"), std::u32string::npos);

  // Undo puts back the former objects by handle, not copies of them.
  e_.engine->handle(Undo{kDoc});
  e_.events();
  EXPECT_EQ(objects(), before);
  EXPECT_EQ(picture(), picture_before);
}

TEST_F(TextEditing, TheSavedFileReadsBackTheNewText) {
  open({300, 400, 0, two_paragraphs()});
  begin(60, 400 - 262);
  type("alpha beta gamma fixed typo");
  e_.engine->handle(EndTextEdit{1});
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(
      run_save_as(*e_.engine, SaveAs{kDoc, dir_ / "saved.pdf"})));
  e_.events();
  e_.only<DocumentOpened>(OpenDocument{dir_ / "saved.pdf", std::nullopt, 2});
  const std::u32string text = page_text(2);
  EXPECT_NE(text.find(U"alpha beta gamma fixed typo"), std::u32string::npos);
  // The whole paragraph was replaced, so its second line "zeta eta" is gone, while the other
  // paragraph stays.
  EXPECT_EQ(text.find(U"zeta"), std::u32string::npos);
  EXPECT_NE(text.find(U"first block"), std::u32string::npos);
}

TEST_F(TextEditing, ColumnsAndObjectsOfOneLine) {
  // Two columns 100 points apart, and a left line drawn as two objects.
  open({400, 400, 0,
        helvetica_text_at(40, 300, 12, "Hel") + helvetica_text_at(40 + 18.0f, 300, 12, "lo left") +
            helvetica_text_at(240, 300, 12, "right column")});
  // Click y is 100 from the top, on the baseline 400 - 300 = 100. In 12-point Helvetica "Hel" is
  // (722 + 556 + 222) / 1000 * 12 = 18 points wide, so the second object continues the word and
  // the text joins as "Hello left"; the column at 240 stays out.
  const TextEditState state = begin(50, 100);
  EXPECT_EQ(state.text, "Hello left");
  ASSERT_EQ(state.stops.size(), 11u);
  // Positions come from the characters' origins: the fourth starts the second object.
  EXPECT_NEAR(state.stops[3].bottom_x, 40 + 18.0, 0.1);
  for (size_t i = 1; i < state.stops.size(); ++i)
    EXPECT_GT(state.stops[i].bottom_x, state.stops[i - 1].bottom_x);
}

TEST_F(TextEditing, MovesFollowTheScreenOnATurnedPage) {
  for (int rotate : {0, 90}) {
    SCOPED_TRACE(rotate);
    // Each round reopens kDoc, because the round before closes it.
    open({300, 400, rotate, helvetica_text_at(40, 300, 12, "turned text")});
    const TextEditState first = begin(0, 0, true);
    const TextEditState typed = type("new");
    ASSERT_EQ(typed.stops.size(), 4u);
    const auto moved = state_after(TextEditCommand{kDoc, 15, 25});
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->stops.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      // The move (15, 25) is applied in screen terms, so every stop shifts by exactly that amount
      // even on the turned page.
      EXPECT_NEAR(moved->stops[i].bottom_x - typed.stops[i].bottom_x, 15, 0.1);
      EXPECT_NEAR(moved->stops[i].bottom_y - typed.stops[i].bottom_y, 25, 0.1);
    }
    EXPECT_EQ(first.text, "");
    e_.engine->handle(CloseDocument{kDoc});
    e_.events();
  }
}

TEST_F(TextEditing, NewTextAddsObjectsAndEnterAddsALineBelow) {
  open({300, 400, 0, helvetica_text_at(40, 300, 10, "page text in ten point")});
  const TextEditState empty = begin(50, 200, true);
  EXPECT_EQ(empty.text, "");
  ASSERT_EQ(empty.stops.size(), 1u);
  // The page's own style, and the click marks the top of the text.
  EXPECT_FLOAT_EQ(empty.size, 10);
  // The size comes from the page's 10-point text.
  EXPECT_NEAR(empty.stops[0].top_y, 200, 0.5);

  const size_t count = objects().size();
  const TextEditState two = type("one\ntwo", 10, {20, 20, 20});
  // "one\ntwo" has 7 characters and so 8 stops; stop 4 starts "two", 1.2 * 10 = 12 points lower,
  // and each line adds one object.
  ASSERT_EQ(two.stops.size(), 8u);
  EXPECT_NEAR(two.stops[4].bottom_y - two.stops[0].bottom_y, 12, 0.1);
  EXPECT_EQ(objects().size(), count + 2);
  e_.engine->handle(EndTextEdit{1});
  e_.events();
  e_.engine->handle(Undo{kDoc});
  e_.events();
  EXPECT_EQ(objects().size(), count);
}

TEST_F(TextEditing, WrappingKeepsEveryCaretPosition) {
  open({300, 400, 0, helvetica_text_at(40, 300, 12, "x")});
  // 300 - 40 - 36 points of room from a click at 40.
  begin(40, 100, true);
  const std::string text = "the quick brown fox jumps over the lazy dog again and again";
  const TextEditState state = type(text);
  ASSERT_EQ(state.stops.size(), text.size() + 1);
  EXPECT_EQ(state.text, text);
  float lowest = state.stops[0].bottom_y;
  for (const CaretStop& stop : state.stops) {
    lowest = std::max(lowest, stop.bottom_y);
    // A stop may pass the 264-point limit by no more than 1 point.
    EXPECT_LE(stop.bottom_x, 300 - 36 + 1);
  }
  // A stop more than 10 points below the first shows that the text wrapped at least once.
  EXPECT_GT(lowest, state.stops[0].bottom_y + 10);
}

TEST_F(TextEditing, ClosingTheDocumentEndsTheSessionFirst) {
  open({300, 400, 0, two_paragraphs()});
  begin(60, 400 - 262);
  type("changed");
  // Closing while a session is open sends TextEditClosed, and later input gets no state.
  e_.engine->handle(CloseDocument{kDoc});
  bool closed = false;
  for (EngineEvent& event : e_.events())
    closed = closed || std::holds_alternative<TextEditClosed>(event);
  EXPECT_TRUE(closed);
  // Nothing is left to act on a closed page.
  EXPECT_FALSE(state_after(TextEditInput{kDoc, "more", std::nullopt, 12, {}}));
}

TEST(TextEditFontNames, NamesFromTheFileBecomeValidShortText) {
  // Names are made valid UTF-8, with bytes that cannot be decoded replaced, and kept to at most 64
  // bytes.
  EXPECT_EQ(safe_font_name("Helvetica"), "Helvetica");
  const std::string bad = safe_font_name("Bad\xff\xfeName");
  EXPECT_TRUE(is_valid_utf8(bad));
  EXPECT_NE(bad.find("Name"), std::string::npos);
  // Cut at a character boundary, however long the name.
  const std::string long_name = safe_font_name(std::string(30, 'x') + std::string(40, '\xea'));
  EXPECT_TRUE(is_valid_utf8(long_name));
  const std::string hangul = safe_font_name(std::string(200, 'a') + "\xed\x95\x9c");
  EXPECT_LE(hangul.size(), 64u);
  // 63 ASCII bytes plus the multi-byte character would pass 64 bytes, so the whole character is
  // dropped rather than a part of it.
  const std::string cut = safe_font_name(std::string(63, 'a') + "\xed\x95\x9c");
  EXPECT_EQ(cut, std::string(63, 'a'));
}

}  // namespace
}  // namespace brisvel
