#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "direct_engine.h"
#include "engine/ops/find.h"
#include "engine/ops/page_text.h"
#include "fixtures/pdf_writer.h"
#include "unicode_fonts.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::TempDir;
using testing::units_at;
using testing::only_of;
using testing::write_with_unicode_fonts;
namespace fs = std::filesystem;

// ---- Helpers -----------------------------------------------------------------------------


std::u32string visible(const PageTextLoaded& text) {
  std::u32string out;
  for (char32_t c : text.chars)
    if (c != U'\r' && c != U'\n') out += c;
  return out;
}

bool on_64th_grid(float v) { return std::fabs(v * 64 - std::round(v * 64)) < 1e-3; }

RectF united(const std::vector<CharBox>& boxes, size_t first, size_t end) {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (size_t i = first; i < end; ++i) {
    if (!(boxes[i].w > 0) || !(boxes[i].h > 0)) continue;
    left = std::min(left, boxes[i].x);
    top = std::min(top, boxes[i].y);
    right = std::max(right, boxes[i].x + boxes[i].w);
    bottom = std::max(bottom, boxes[i].y + boxes[i].h);
  }
  return {left, top, right - left, bottom - top};
}

void expect_near(const RectF& a, const RectF& b, float tolerance = 1.0f / 32) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.w, b.w, tolerance);
  EXPECT_NEAR(a.h, b.h, tolerance);
}

class TextFind : public ::testing::Test {
 protected:
  void open(DocId doc, const std::string& name) {
    e_.only<DocumentOpened>(OpenDocument{dir_ / name, std::nullopt, doc});
  }
  PageTextLoaded text(DocId doc, uint32_t page) {
    return e_.only<PageTextLoaded>(LoadPageText{doc, page});
  }
  // Runs the engine's search until it has nothing left (a bounded number of turns).
  std::vector<EngineEvent> run_find() {
    std::vector<EngineEvent> events;
    for (int turn = 0; turn < 10000 && e_.engine->background().find_pending; ++turn) {
      e_.engine->find_step();
      for (auto& event : e_.events()) events.push_back(std::move(event));
    }
    EXPECT_FALSE(e_.engine->background().find_pending);
    return events;
  }
  std::vector<FindHits> find(std::vector<DocId> docs, const std::string& query) {
    e_.engine->handle(StartFind{std::move(docs), query, 1, 0});
    return only_of<FindHits>(run_find());
  }
  size_t count_hits(DocId doc, const std::string& query) {
    size_t n = 0;
    for (const auto& page : find({doc}, query)) n += page.hits.size();
    return n;
  }

  TempDir dir_;
  testing::DirectEngine e_;
};

// ---- Page text ----------------------------------------------------------------------------

constexpr float kPageW = 400, kPageH = 300;

// Page 0: a Latin line and a Hangul line; page 1: the same turned a quarter;
// page 2: empty; page 3: code units of every awkward kind.
FixtureDocument words_document() {
  const std::string content = fixtures::text_at(20, 200, 20, "Hello World_42, test") +
                              fixtures::text_at(20, 150, 20, "한국어 텍스트");
  FixtureDocument doc;
  doc.pages.push_back({kPageW, kPageH, 0, content});
  doc.pages.push_back({kPageW, kPageH, 90, content});
  doc.pages.push_back({kPageW, kPageH, 0, ""});
  doc.pages.push_back({kPageW, kPageH, 0,
                       units_at(20, 100, 20,
                                std::u16string(u"a\U0001F600b\xD83D"
                                               u"c\xDE00\uFFFE\uFFFF\0z",
                                               11))});
  return doc;
}

class PageTextTest : public TextFind {
 protected:
  void SetUp() override {
    write_with_unicode_fonts(dir_ / "words.pdf", words_document());
    open(1, "words.pdf");
  }
};

TEST_F(PageTextTest, KnownWordsAtKnownPlaces) {
  const PageTextLoaded page = text(1, 0);
  EXPECT_EQ(page.doc, 1u);
  EXPECT_EQ(page.page, 0u);
  EXPECT_EQ(visible(page), U"Hello World_42, test한국어 텍스트");
  ASSERT_EQ(page.boxes.size(), page.chars.size());

  // The Latin baseline is 200 pt up a 300 pt page: 100 pt from the top.
  const CharBox& h = page.boxes[0];
  EXPECT_GE(h.x, 20.0f);
  EXPECT_LE(h.x, 23.0f);
  // NanumGothic's H spans -43..699 units of 1000: at 20 pt its box reaches
  // 0.86 pt below the baseline and is 14.84 pt tall.
  EXPECT_NEAR(h.y + h.h, 100.86f, 0.25f);
  EXPECT_NEAR(h.h, 14.84f, 0.25f);
  // The Hangul line starts at x = 20 on the baseline 150 pt from the top.
  const size_t han = page.chars.size() - 7;
  ASSERT_EQ(page.chars[han], U'한');
  EXPECT_NEAR(page.boxes[han].x, 20.0f, 1.5f);
  EXPECT_GT(page.boxes[han].y + page.boxes[han].h, 148.0f);
  EXPECT_LT(page.boxes[han].y, 140.0f);
  // Characters of a line advance from left to right.
  for (size_t i = 1; i < 20; ++i) EXPECT_GT(page.boxes[i].x, page.boxes[i - 1].x) << i;

  for (const CharBox& box : page.boxes)
    for (float v : {box.x, box.y, box.w, box.h}) ASSERT_TRUE(on_64th_grid(v)) << v;
  // The line break between the lines is generated and has no box.
  ASSERT_EQ(page.chars[20], U'\r');
  EXPECT_EQ(page.boxes[20].w, 0.0f);
}

TEST_F(PageTextTest, RotatedPageGivesTheTurnedBoxes) {
  const PageTextLoaded upright = text(1, 0), turned = text(1, 1);
  ASSERT_EQ(turned.chars.size(), upright.chars.size());
  // A quarter turn clockwise takes the upright box (x, y, w, h) to
  // (300 - y - h, x, h, w) on the 300 x 400 displayed page.
  for (size_t i = 0; i < upright.chars.size(); ++i) {
    const CharBox& b = upright.boxes[i];
    if (!(b.w > 0)) continue;
    const RectF expected{kPageH - b.y - b.h, b.x, b.h, b.w};
    bool found = false;
    for (size_t j = 0; j < turned.chars.size() && !found; ++j) {
      const CharBox& t = turned.boxes[j];
      found = turned.chars[j] == upright.chars[i] && std::fabs(t.x - expected.x) < 0.05f &&
              std::fabs(t.y - expected.y) < 0.05f && std::fabs(t.w - expected.w) < 0.05f &&
              std::fabs(t.h - expected.h) < 0.05f;
    }
    EXPECT_TRUE(found) << "character " << i;
  }
}

TEST_F(PageTextTest, BoxesCoverTheGlyphsAsRendered) {
  // Rendered at one pixel per point, every glyph box must hold ink: this fails
  // for a wrong device size, a flipped axis or a rotation applied twice.
  for (uint32_t index : {0u, 1u}) {
    const PageTextLoaded page = text(1, index);
    const uint32_t w = index == 0 ? 400 : 300, h = index == 0 ? 300 : 400;
    e_.engine->render({1, index, w, h, 0, 0, w, h, 0});
    auto events = e_.events();
    ASSERT_EQ(events.size(), 1u);
    const Pixels& pixels = std::get<PageRendered>(events[0]).pixels;
    size_t checked = 0;
    for (size_t i = 0; i < page.chars.size(); ++i) {
      const CharBox& b = page.boxes[i];
      if (b.w < 2 || b.h < 2) continue;  // spaces, line breaks, the underscore
      bool ink = false;
      for (int y = int(b.y); y <= int(b.y + b.h) && !ink; ++y)
        for (int x = int(b.x); x <= int(b.x + b.w) && !ink; ++x)
          if (x >= 0 && y >= 0 && x < int(w) && y < int(h))
            ink = pixels[(size_t(y) * w + size_t(x)) * 4 + 1] < 128;
      EXPECT_TRUE(ink) << "page " << index << " character " << i;
      ++checked;
    }
    EXPECT_GE(checked, 20u);
  }
}

TEST_F(PageTextTest, EmptyAndMissingPagesAnswerEmpty) {
  // (An unknown document gets no answer at all: see dispatch_test.)
  const struct {
    DocId doc;
    uint32_t page;
  } cases[] = {{1, 2}, {1, 9}};
  for (const auto& c : cases) {
    const PageTextLoaded page = text(c.doc, c.page);
    EXPECT_EQ(page.doc, c.doc);
    EXPECT_EQ(page.page, c.page);
    EXPECT_TRUE(page.chars.empty());
    EXPECT_TRUE(page.boxes.empty());
  }
}

TEST_F(PageTextTest, SurrogatePairsJoinAndStrayUnitsAreReplaced) {
  const PageTextLoaded page = text(1, 3);
  EXPECT_EQ(visible(page), std::u32string(U"a\U0001F600b\uFFFDc\uFFFD\uFFFE\uFFFF\0z", 10));
  EXPECT_EQ(page.boxes.size(), page.chars.size());
}

TEST(JoinCodeUnits, PairsTakeBothBoxesAndOutOfRangeValuesAreReplaced) {
  const uint32_t units[] = {0xD83D, 0xDE00, 0xD83D, 0xD83D, 0xDE00, 0x110000, 0x1F600};
  const CharBox boxes[] = {{10, 5, 4, 8}, {14, 4, 4, 10}, {20, 5, 4, 8}, {30, 5, 4, 8}, {},
                           {40, 5, 4, 8}, {50, 5, 4, 8}};
  const PageChars out = join_code_units(units, boxes);
  EXPECT_EQ(std::u32string(out.chars.begin(), out.chars.end()),
            U"\U0001F600\uFFFD\U0001F600\uFFFD\U0001F600");
  ASSERT_EQ(out.boxes.size(), 5u);
  EXPECT_EQ(out.boxes[0].x, 10.0f);  // the union of both halves
  EXPECT_EQ(out.boxes[0].y, 4.0f);
  EXPECT_EQ(out.boxes[0].w, 8.0f);
  EXPECT_EQ(out.boxes[0].h, 10.0f);
  EXPECT_EQ(out.boxes[2].x, 30.0f);  // a half without a box adds nothing
  EXPECT_EQ(out.boxes[2].w, 4.0f);
}

TEST_F(TextFind, KoreanNovelFromTheCorpus) {
  const char* corpus = std::getenv("BRISVEL_CORPUS");
  if (!corpus) GTEST_SKIP() << "BRISVEL_CORPUS is not set";
  const fs::path novel = fs::path(corpus) / "ko-novel-batangche.pdf";
  // The shared corpus lies beside the checkout; a copy of the tree elsewhere has none.
  if (!fs::exists(novel)) GTEST_SKIP() << novel << " is not there";
  e_.only<DocumentOpened>(OpenDocument{novel, std::nullopt, 1});
  const PageTextLoaded page = text(1, 0);
  const std::u32string chars(page.chars.begin(), page.chars.end());
  const size_t at = chars.find(U"흐린 품이");
  ASSERT_NE(at, std::u32string::npos);

  const std::vector<FindHits> found = find({1}, "흐린 품이");
  ASSERT_EQ(found.size(), 1u);
  ASSERT_GE(found[0].hits.size(), 1u);
  // The first hit covers exactly the boxes of the characters the text reports.
  const std::vector<RectF>& hit = found[0].hits[0];
  ASSERT_EQ(hit.size(), 1u);
  expect_near(hit[0], united(page.boxes, at, at + 5));
}

// ---- Find --------------------------------------------------------------------------------

// Page 0: three spellings of "word" and a phrase broken over two lines; page 1
// without them; page 2: once more.
void write_find_document(const fs::path& path) {
  FixtureDocument doc;
  doc.pages.push_back({kPageW, kPageH, 0,
                       fixtures::text_at(20, 250, 20, "WORD word Word") +
                           fixtures::text_at(20, 200, 20, "alpha beta foo") +
                           fixtures::text_at(20, 170, 20, "bar gamma")});
  doc.pages.push_back({kPageW, kPageH, 0, fixtures::text_at(20, 250, 20, "nothing here")});
  doc.pages.push_back({kPageW, kPageH, 0, fixtures::text_at(60, 100, 20, "a word")});
  fixtures::write_file(path, fixtures::make_pdf(doc));
}

// Where `needle` starts in the page's characters.
size_t index_of(const PageTextLoaded& page, std::u32string_view needle) {
  const std::u32string chars(page.chars.begin(), page.chars.end());
  return chars.find(needle);
}

TEST_F(TextFind, HitsAreMergedLineRectanglesOfTheirCharacters) {
  write_find_document(dir_ / "find.pdf");
  open(1, "find.pdf");
  const PageTextLoaded page0 = text(1, 0);

  const std::vector<FindHits> words = find({1}, "word");
  ASSERT_EQ(words.size(), 2u);  // one event per page with hits
  EXPECT_EQ(words[0].page, 0u);
  EXPECT_EQ(words[1].page, 2u);
  ASSERT_EQ(words[0].hits.size(), 3u);
  EXPECT_EQ(words[1].hits.size(), 1u);
  for (size_t k = 0; k < 3; ++k) {
    ASSERT_EQ(words[0].hits[k].size(), 1u);
    expect_near(words[0].hits[k][0], united(page0.boxes, 5 * k, 5 * k + 4));
  }

  // A phrase that wraps is one hit with a rectangle per line.
  const std::vector<FindHits> wrapped = find({1}, "foo bar");
  ASSERT_EQ(wrapped.size(), 1u);
  ASSERT_EQ(wrapped[0].hits.size(), 1u);
  const std::vector<RectF>& lines = wrapped[0].hits[0];
  ASSERT_EQ(lines.size(), 2u);
  const size_t foo = index_of(page0, U"foo"), bar = index_of(page0, U"bar");
  expect_near(lines[0], united(page0.boxes, foo, foo + 3));
  expect_near(lines[1], united(page0.boxes, bar, bar + 3));
}

TEST_F(TextFind, CaseRules) {
  FixtureDocument doc;
  doc.pages.push_back({kPageW, kPageH, 0,
                       fixtures::text_at(20, 250, 20, "WORD word Word") +
                           units_at(20, 200, 10, u"été ÉTÉ Straße 😀 😀x 𠀀 한국어")});
  write_with_unicode_fonts(dir_ / "cases.pdf", doc);
  open(1, "cases.pdf");
  const struct {
    const char* query;
    size_t hits;
  } cases[] = {
      {"word", 3},   {"WORD", 3},    {"wORd", 3},  // case-insensitive
      {"ord", 3},                                  // substrings
      {"été", 2},    {"ÉTÉ", 2},                   // beyond ASCII
      {"STRAßE", 1}, {"strasse", 0},               // one character for one, no expansion
      {"한국어", 1},                               // no case at all
      {"😀", 2},      {"😀x", 1},      {"𠀀", 1},    // outside the BMP
      {"words", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(count_hits(1, c.query), c.hits) << c.query;
}

TEST_F(TextFind, EveryDocumentFinishesOnceEvenWhenClosedMidSearch) {
  write_find_document(dir_ / "find.pdf");
  for (DocId doc : {1u, 2u, 3u}) open(doc, "find.pdf");
  e_.engine->handle(StartFind{{1, 2, 3, 42}, "word", 5, 0});
  e_.engine->find_step();               // doc 1, page 0
  e_.engine->handle(CloseDocument{2});  // waiting
  e_.engine->find_step();               // doc 1, page 1
  e_.engine->handle(CloseDocument{1});  // being searched
  std::vector<EngineEvent> events = e_.events();
  for (auto& event : run_find()) events.push_back(std::move(event));

  std::vector<DocId> finished;
  for (const FindFinished& f : only_of<FindFinished>(events)) {
    EXPECT_EQ(f.generation, 5u);
    finished.push_back(f.doc);
  }
  // 42 was never open: it finishes when its turn comes.
  EXPECT_EQ(finished, (std::vector<DocId>{2, 1, 3, 42}));
  std::set<std::pair<DocId, uint32_t>> pages;
  for (const FindHits& hits : only_of<FindHits>(events)) pages.insert({hits.doc, hits.page});
  EXPECT_EQ(pages, (std::set<std::pair<DocId, uint32_t>>{{1, 0}, {3, 0}, {3, 2}}));

  // Closing the only document left ends the search at once.
  e_.engine->handle(StartFind{{3}, "word", 6, 0});
  e_.engine->handle(CloseDocument{3});
  EXPECT_FALSE(e_.engine->background().find_pending);
  const auto last = only_of<FindFinished>(e_.events());
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].doc, 3u);
  EXPECT_EQ(last[0].generation, 6u);
}

TEST_F(TextFind, ANewSearchSupersedesTheOld) {
  write_find_document(dir_ / "find.pdf");
  open(1, "find.pdf");
  open(2, "find.pdf");
  e_.engine->handle(StartFind{{1, 2}, "word", 1, 0});
  e_.engine->find_step();
  e_.events();
  e_.engine->handle(StartFind{{2}, "gamma", 2, 0});
  const std::vector<EngineEvent> events = run_find();
  const auto hits = only_of<FindHits>(events);
  const auto finished = only_of<FindFinished>(events);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].generation, 2u);
  EXPECT_EQ(hits[0].doc, 2u);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].generation, 2u);
  EXPECT_EQ(finished[0].doc, 2u);

  // An empty query or an empty list only ends the running search.
  for (const StartFind& stop : {StartFind{{1}, "", 3, 0}, StartFind{{}, "word", 4, 0}}) {
    e_.engine->handle(StartFind{{1, 2}, "word", 9, 0});
    e_.engine->handle(stop);
    EXPECT_FALSE(e_.engine->background().find_pending);
    EXPECT_TRUE(e_.events().empty());
  }
}

TEST_F(TextFind, AThousandPagesAreSearchedOnePagePerTurn) {
  FixtureDocument doc;
  for (int i = 0; i < 1000; ++i) {
    const std::string word = i % 100 == 99 ? "needle" : "hay";
    doc.pages.push_back(
        {200, 200, 0, fixtures::text_at(20, 100, 12, word + " " + std::to_string(i))});
  }
  fixtures::write_file(dir_ / "long.pdf", fixtures::make_pdf(doc));
  open(1, "long.pdf");
  e_.engine->handle(StartFind{{1}, "needle", 1, 0});
  for (uint32_t turn = 0; turn < 1000; ++turn) {
    ASSERT_TRUE(e_.engine->background().find_pending) << turn;
    e_.engine->find_step();
    const std::vector<EngineEvent> events = e_.events();
    const auto hits = only_of<FindHits>(events);
    if (turn % 100 == 99) {
      ASSERT_EQ(hits.size(), 1u) << turn;
      EXPECT_EQ(hits[0].page, turn);
    } else {
      EXPECT_TRUE(hits.empty()) << turn;
    }
    EXPECT_EQ(only_of<FindFinished>(events).size(), turn == 999 ? 1u : 0u) << turn;
  }
  EXPECT_FALSE(e_.engine->background().find_pending);
  EXPECT_LE(e_.engine->document(1)->loaded_pages(), 12u);
}

TEST_F(TextFind, ALaterQueryReadsOnlyThePagesThatCanHoldIt) {
  FixtureDocument doc;
  for (int i = 0; i < 1000; ++i) {
    const std::string word = i % 100 == 42 ? "Needle" : "hay";
    doc.pages.push_back(
        {200, 200, 0, fixtures::text_at(20, 100, 12, word + " " + std::to_string(i))});
  }
  fixtures::write_file(dir_ / "long.pdf", fixtures::make_pdf(doc));
  open(1, "long.pdf");
  auto pages_of = [](const std::vector<FindHits>& found) {
    std::vector<uint32_t> pages;
    for (const FindHits& hits : found) pages.push_back(hits.page);
    return pages;
  };
  const std::vector<uint32_t> expected{42, 142, 242, 342, 442, 542, 642, 742, 842, 942};
  EXPECT_EQ(pages_of(find({1}, "hay 7")).size(), 110u);  // 7, 70-79, 700-799 but needle 742

  // Every page was read once; now a query costs a turn per page with a hit,
  // plus one for each run of pages it passes over, and finds what a full
  // search finds, in whatever case it is typed.
  for (const char* query : {"needle", "NEEDLE", "nee dle"}) {
    e_.engine->handle(StartFind{{1}, query, 2, 0});
    int turns = 0;
    std::vector<EngineEvent> events;
    for (; turns < 1000 && e_.engine->background().find_pending; ++turns) {
      e_.engine->find_step();
      for (auto& event : e_.events()) events.push_back(std::move(event));
    }
    EXPECT_EQ(pages_of(only_of<FindHits>(events)),
              std::string(query) == "nee dle" ? std::vector<uint32_t>{} : expected)
        << query;
    EXPECT_LE(turns, 12) << query;
  }

  // A change of the document drops what was kept: after a page moves, the
  // hits are where the page now is.
  EXPECT_GT(e_.engine->document(1)->find_text().bytes(), 0u);
  e_.only<DocumentChanged>(MovePage{1, 42, 0});
  EXPECT_EQ(e_.engine->document(1)->find_text().bytes(), 0u);
  std::vector<uint32_t> moved = pages_of(find({1}, "needle"));
  EXPECT_EQ(moved.front(), 0u);
  EXPECT_EQ(moved.size(), 10u);
}

}  // namespace
}  // namespace brisvel
