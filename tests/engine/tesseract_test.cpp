// The recogniser side: language choice, the grey picture it is handed, and one
// small run of the real engine over a page that is only a picture of text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "direct_engine.h"
#include "engine/ocr/recognizer.h"
#include "engine/ocr/tesseract_recognizer.h"
#include "engine/ops/page_text.h"
#include "engine/ops/recognize.h"
#include "engine/output_render.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

// Each row gives the UI language, the installed set and the string expected back: the UI's code
// then "eng" joined by "+", only "eng" when the UI's own data is missing, only the UI's code when
// English is missing, and empty when neither is there, since "osd" alone counts for nothing.
TEST(RecognitionLanguages, TheUiLanguageAndEnglishAsFarAsInstalled) {
  const std::set<std::string> both = {"eng", "kor", "osd"};
  const struct {
    UiLanguage ui;
    std::set<std::string> installed;
    std::string expected;
  } cases[] = {
      {UiLanguage::Ko, both, "kor+eng"},
      {UiLanguage::En, both, "eng"},
      {UiLanguage::Ja, both, "eng"},
      {UiLanguage::Ja, {"jpn", "eng"}, "jpn+eng"},
      {UiLanguage::ZhHant, {"chi_tra"}, "chi_tra"},
      {UiLanguage::Ko, {"osd"}, ""},
      {UiLanguage::Ko, {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ocr::recognition_languages(c.ui, c.installed), c.expected) << c.expected;

  // Only files named "<code>.traineddata" with a non-empty code count, so "notes.txt" and the bare
  // ".traineddata" are left out; a folder that does not exist gives an empty set rather than an
  // error.
  fixtures::TempDir folder;
  fixtures::write_file(folder / "kor.traineddata", "x");
  fixtures::write_file(folder / "eng.traineddata", "x");
  fixtures::write_file(folder / "notes.txt", "x");
  fixtures::write_file(folder / ".traineddata", "x");
  EXPECT_EQ(ocr::installed_languages(folder.path()), (std::set<std::string>{"eng", "kor"}));
  EXPECT_TRUE(ocr::installed_languages(folder / "missing").empty());
}

TEST(GreyFromBgrx, WeighsTheChannelsAsLuma) {
  // Five pixels of four bytes each, blue first and the fourth byte unused: white, black, pure red,
  // pure green and pure blue.
  const std::vector<uint8_t> bgrx = {255, 255, 255, 0,  0, 0, 0, 0,  0, 0, 255, 0,
                                     0,   255, 0,   0,  255, 0, 0, 0};
  const ocr::GreyImage grey = ocr::grey_from_bgrx(bgrx, 5, 1);
  // The usual luma weights, about 0.299 R + 0.587 G + 0.114 B, turn 255 red into 76, 255 green
  // into 150 and 255 blue into 29.
  EXPECT_EQ(grey.pixels, (std::vector<uint8_t>{255, 0, 76, 150, 29}));
  // A short buffer leaves the rest black instead of reading past it.
  EXPECT_EQ(ocr::grey_from_bgrx(std::span(bgrx).first(8), 2, 2).pixels,
            (std::vector<uint8_t>{255, 0, 0, 0}));
}

// Callers here always pass five boxes, so the starting values of plus or minus 1e9 are always
// replaced by real edges.
CharBox united(std::span<const CharBox> boxes) {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const CharBox& b : boxes) {
    left = std::min(left, b.x);
    top = std::min(top, b.y);
    right = std::max(right, b.x + b.w);
    bottom = std::max(bottom, b.y + b.h);
  }
  return {left, top, right - left, bottom - top};
}

// Boxes that only touch or lie apart give 0 instead of a negative product; (0,0,10,10) against
// (5,5,10,10) gives 5 x 5 = 25.
float overlap_area(const CharBox& a, const CharBox& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// The typed page is rendered, turned grey and set back as the only content of a new page, so the
// second document starts with no text at all and recognition alone must supply "HELLO" near where
// the typed letters were.
TEST(Tesseract, FindsTheWordsOfAPictureAndPutsThemOverIt) {
  constexpr float kWidth = 297.64f, kHeight = 419.53f;  // A6
  testing::DirectEngine e;
  fixtures::TempDir dir;
  fixtures::FixtureDocument typed;
  typed.pages.push_back({kWidth, kHeight, 0, fixtures::text_at(30, 330, 30, "HELLO 안녕")});
  fixtures::write_file(dir / "typed.pdf", fixtures::make_pdf(typed));
  e.only<DocumentOpened>(OpenDocument{dir / "typed.pdf", std::nullopt, 1});
  const PageChars typed_text = load_page_text(*e.engine, 1, 0);
  ASSERT_GE(typed_text.boxes.size(), 5u);
  // The typed line begins with HELLO, so its first five character boxes are united into the word's
  // bounds.
  const CharBox hello = united(std::span(typed_text.boxes).first(5));

  // The render and the grey conversion both use this one width and height, so the pixel buffer and
  // the image agree in size.
  const OcrScale scale = ocr_scale(kWidth, kHeight, kOcrDefaultLimit);
  const OutputRender rendered = render_for_output(*e.engine, 1, 0, scale.width, scale.height);
  ASSERT_TRUE(std::holds_alternative<Pixels>(rendered));
  const ocr::GreyImage grey =
      ocr::grey_from_bgrx(std::get<Pixels>(rendered), scale.width, scale.height);
  fixtures::FixtureDocument scan;
  scan.pages.push_back(
      {kWidth, kHeight, 0, fixtures::picture_content(grey.pixels, grey.width, grey.height, kWidth, kHeight)});
  fixtures::write_file(dir / "scan.pdf", fixtures::make_pdf(scan));
  e.only<DocumentOpened>(OpenDocument{dir / "scan.pdf", std::nullopt, 2});
  // This proves the picture page holds no text before recognition, so any text found later comes
  // from the recogniser.
  ASSERT_TRUE(load_page_text(*e.engine, 2, 0).chars.empty());

  const fs::path data = ocr::language_data_folder();
  ASSERT_TRUE(ocr::open_tesseract(data, "kor+eng")) << "no kor and eng data in " << data;
  // The engine builds its recogniser by calling this source, which captures the data folder by
  // value.
  e.engine->set_recognizer_source([data] { return ocr::open_tesseract(data, "kor+eng"); });
  e.engine->handle(RecognizeText{2});
  const auto events = e.events();
  ASSERT_FALSE(events.empty());
  const std::string done = std::string(tr("글자를 인식했습니다", "Text recognized")) + ": 1 (2)";
  EXPECT_EQ(std::get<Notice>(events.back()).text, done);

  const PageChars found = load_page_text(*e.engine, 2, 0);
  const std::u32string text(found.chars.begin(), found.chars.end());
  // The position of the word in the characters is also used as its index into the boxes, which run
  // in step with the characters.
  const size_t at = text.find(U"HELLO");
  ASSERT_NE(at, std::u32string::npos);
  EXPECT_NE(text.find(U"안녕"), std::u32string::npos);
  const CharBox recognised = united(std::span(found.boxes).subspan(at, 5));
  // The recognised word covers most of the typed one, and not much more.
  EXPECT_GT(overlap_area(recognised, hello), 0.6f * hello.w * hello.h);
  EXPECT_LT(recognised.w * recognised.h, 2.0f * hello.w * hello.h);
}

TEST(Tesseract, WithoutLanguageDataThereIsNoEngineAndTheUserIsTold) {
  fixtures::TempDir empty;
  EXPECT_EQ(ocr::open_tesseract(empty.path(), "eng"), nullptr);
  EXPECT_EQ(ocr::open_tesseract(ocr::language_data_folder(), ""), nullptr);

  testing::DirectEngine e;
  fixtures::FixtureDocument scan;
  scan.pages.push_back({200, 300, 0, fixtures::filled_rect(10, 10, 50, 50, 0, 0, 0)});
  fixtures::write_file(empty / "scan.pdf", fixtures::make_pdf(scan));
  e.only<DocumentOpened>(OpenDocument{empty / "scan.pdf", std::nullopt, 1});
  // The old value is kept, and put back before the check, so later tests see the environment as it
  // was; pointing it at the empty folder leaves the engine's own recogniser without languages.
  const char* old = std::getenv("TESSDATA_PREFIX");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TESSDATA_PREFIX", empty.path().c_str(), 1);
  const Notice notice = e.only<Notice>(RecognizeText{1});  // the engine's own recogniser
  if (saved)
    ::setenv("TESSDATA_PREFIX", saved->c_str(), 1);
  else
    ::unsetenv("TESSDATA_PREFIX");
  EXPECT_EQ(notice.text,
            std::string(tr("글자 인식 언어가 설치되어 있지 않습니다 (tesseract-ocr-kor 같은 "
                           "Tesseract 언어 패키지를 설치하세요)",
                           "No text recognition language is installed (install a Tesseract "
                           "language package, such as tesseract-ocr-kor)")));
}

}  // namespace
}  // namespace brisvel
