/*
 * Drives the real engine through CompareDocuments on small generated PDFs and checks the
 * CompareResult sent for each side and the Notice summary that closes the exchange. Each test
 * writes its documents into a temporary folder and opens them through the fixture, then handles
 * the comparison and reads every event back in order. Expected word boxes come from LoadPageText
 * on the same engine, so marks are measured against the geometry the engine itself reports. The
 * last test pins the exact summary wording in both UI languages.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "direct_engine.h"
#include "engine/ops/compare.h"
#include "fixtures/pdf_writer.h"
#include "unicode_fonts.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::TempDir;
using testing::only_of;


// Builds one 400 x 300 page per string, each drawn by fixtures::text_at at the same spot. An empty
// string gives a page with no text at all, which the tests use as the text-less case.
FixtureDocument document(std::initializer_list<std::string> pages) {
  FixtureDocument doc;
  for (const std::string& text : pages)
    doc.pages.push_back({400, 300, 0, text.empty() ? "" : fixtures::text_at(20, 200, 20, text)});
  return doc;
}

// True when inner lies within outer grown by slack on every side. The half-point default absorbs
// rounding between a mark and the character boxes: an inner x of 19.7 against an outer x of 20
// passes, while 19.4 fails.
bool inside(const RectF& inner, const RectF& outer, float slack = 0.5f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}

class CompareOnTheEngine : public ::testing::Test {
 protected:
  // Writes content to docN.pdf in the temporary folder and opens it under that DocId, expecting
  // exactly one DocumentOpened back.
  void open(DocId doc, const FixtureDocument& content) {
    const auto path = dir_ / ("doc" + std::to_string(doc) + ".pdf");
    bool has_text = false;
    // A single page with any content is enough to pick the font-embedding writer.
    for (const auto& page : content.pages) has_text = has_text || !page.content.empty();
    // Without text there is no font to embed.
    if (has_text)
      testing::write_with_unicode_fonts(path, content);
    else
      fixtures::write_file(path, fixtures::make_pdf(content));
    e_.only<DocumentOpened>(OpenDocument{path, std::nullopt, doc});
  }
  // The word's box from the page text the engine reports for selection.
  RectF word_box(DocId doc, uint32_t page, size_t first, size_t last) {
    // Returns the union of the character boxes first..last inclusive, so first must not exceed
    // last. at() throws for an index past the page's characters.
    const auto text = e_.only<PageTextLoaded>(LoadPageText{doc, page});
    // The bounds start beyond any page coordinate so that the first box sets all four edges.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (size_t i = first; i <= last; ++i) {
      const CharBox& b = text.boxes.at(i);
      left = std::min(left, b.x), top = std::min(top, b.y);
      right = std::max(right, b.x + b.w), bottom = std::max(bottom, b.y + b.h);
    }
    return {left, top, right - left, bottom - top};
  }

  TempDir dir_;
  testing::DirectEngine e_;
};

// 'brown' is characters 10..14 of 'The quick brown fox' and 'red' is characters 10..12 of 'The
// quick red fox'. The identical second page must produce no difference on either side.
TEST_F(CompareOnTheEngine, OneChangedWordIsMarkedOnBothSides) {
  open(1, document({"The quick brown fox", "unchanged page"}));
  open(2, document({"The quick red fox", "unchanged page"}));
  e_.engine->handle(CompareDocuments{1, 2});
  const auto events = e_.events();
  const auto results = only_of<CompareResult>(events);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].doc, 1u);
  EXPECT_EQ(results[1].doc, 2u);
  const RectF brown = word_box(1, 0, 10, 14), red = word_box(2, 0, 10, 12);
  // Each side's single mark must sit inside its own word's box and cover more than half of the
  // word's width. A mark over only one letter therefore fails.
  for (const auto& [result, word] : {std::pair{results[0], brown}, std::pair{results[1], red}}) {
    ASSERT_EQ(result.differences.size(), 1u);
    EXPECT_EQ(result.differences[0].page, 0u);
    ASSERT_EQ(result.differences[0].rects.size(), 1u);
    EXPECT_EQ(result.changed_words, 1u);
    const RectF& mark = result.differences[0].rects[0];
    EXPECT_TRUE(inside(mark, word)) << mark.x << " " << mark.y << " " << mark.w << " " << mark.h;
    EXPECT_GT(mark.w, word.w * 0.5f);
  }
  const auto notices = only_of<Notice>(events);
  ASSERT_EQ(notices.size(), 1u);
  // The two numbers are the counts of differing pages on side 1 and on side 2. Here only page 0
  // differs on each side, giving 1 and 1.
  EXPECT_EQ(notices[0].text, compare_summary(ui_language(), 1, 1));
  // The notice comes last, after both results.
  EXPECT_TRUE(std::holds_alternative<Notice>(events.back()));
}

// The empty first page is marked as one rectangle covering its whole 400 x 300 size. Both of
// document 2's pages are marked, so the summary counts 1 and 2.
TEST_F(CompareOnTheEngine, APageWithoutTextAgainstTextIsMarkedWhole) {
  open(1, document({""}));
  open(2, document({"some words", "more words"}));
  e_.engine->handle(CompareDocuments{1, 2});
  const auto events = e_.events();
  const auto results = only_of<CompareResult>(events);
  ASSERT_EQ(results.size(), 2u);
  ASSERT_EQ(results[0].differences.size(), 1u);
  EXPECT_EQ(results[0].differences[0].rects, (std::vector<RectF>{{0, 0, 400, 300}}));
  EXPECT_EQ(results[1].differences.size(), 2u);
  EXPECT_EQ(only_of<Notice>(events).at(0).text, compare_summary(ui_language(), 1, 2));
}

// With no pages on side 1, nothing is marked there, while side 2's only page is marked whole. The
// summary still shows the counts 0 / 1 rather than the sentence saying the texts are the same.
TEST_F(CompareOnTheEngine, ADocumentWithoutPagesStillGetsASummary) {
  open(1, FixtureDocument{});
  open(2, document({"some words"}));
  e_.engine->handle(CompareDocuments{1, 2});
  const auto events = e_.events();
  const auto results = only_of<CompareResult>(events);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].differences.empty());
  ASSERT_EQ(results[1].differences.size(), 1u);
  EXPECT_EQ(results[1].differences[0].rects, (std::vector<RectF>{{0, 0, 400, 300}}));
  EXPECT_EQ(only_of<Notice>(events).at(0).text, compare_summary(ui_language(), 0, 1));
}

// The counts print as first / second followed by the F7 hint. Only 0 / 0 switches to the sentence
// saying the two texts are the same.
TEST(CompareSummary, ExactTextsInBothLanguages) {
  EXPECT_EQ(compare_summary(UiLanguage::En, 3, 4), "Pages where the text differs: 3 / 4  (F7)");
  EXPECT_EQ(compare_summary(UiLanguage::Ko, 0, 1), "글자가 다른 쪽 수: 0 / 1  (F7)");
  EXPECT_EQ(compare_summary(UiLanguage::En, 0, 0), "The text of the two documents is the same");
  EXPECT_EQ(compare_summary(UiLanguage::Ko, 0, 0), "두 문서의 글자가 같습니다");
}

}  // namespace
}  // namespace brisvel
