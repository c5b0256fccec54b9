#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "text/find_key.h"
#include "text/find_state.h"
#include "text/page_text.h"
#include "text/selection.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

constexpr float kLeft = 10, kTop = 10, kCharW = 6, kCharH = 10, kLineStep = 20;

// Lays lines out the way PDFium reports them: 6 x 10 pt characters from x = 10,
// lines 20 pt apart from y = 10, and a generated "\r\n" without a box after
// every line but the last.
PageText layout(uint32_t page, std::initializer_list<std::u32string_view> lines) {
  PageText text{page, {}, {}};
  size_t row = 0;
  for (std::u32string_view line : lines) {
    if (row > 0) {
      text.chars.insert(text.chars.end(), {U'\r', U'\n'});
      text.boxes.insert(text.boxes.end(), {CharBox{}, CharBox{}});
    }
    for (size_t col = 0; col < line.size(); ++col) {
      text.chars.push_back(line[col]);
      text.boxes.push_back({kLeft + kCharW * col, kTop + kLineStep * row, kCharW, kCharH});
    }
    ++row;
  }
  return text;
}

// The middle of character `col` of line `row`.
PointF at_char(size_t row, size_t col) {
  return {kLeft + kCharW * (col + 0.5f), kTop + kLineStep * row + kCharH / 2};
}

// The rectangle of columns first..last of line `row`.
RectF line_rect(size_t row, size_t first, size_t last) {
  return {kLeft + kCharW * first, kTop + kLineStep * row, kCharW * (last - first + 1), kCharH};
}

// ---- Hit testing ---------------------------------------------------------------------------

TEST(HitChar, ToleranceEdgesAndBoxlessCharacters) {
  const PageText text = layout(0, {U"ab", U"cd"});
  const float mid = kTop + kCharH / 2;
  const struct {
    PointF at;
    std::optional<size_t> hit;
  } cases[] = {
      {{kLeft - 1.0f, mid}, 0},                          // 1 pt left of the first character
      {{kLeft - 2.0f, mid}, std::nullopt},               // 2 pt left: outside the tolerance
      {{kLeft + 2 * kCharW + 1.49f, mid}, 1},            // just inside the right tolerance
      {{kLeft + 2 * kCharW + 1.5f, mid}, std::nullopt},  // the right edge is exclusive
      {{kLeft + 3, kTop - 1.5f}, 0},                     // the top edge is inclusive
      {{kLeft + 3, kTop + kCharH + 1.0f}, 0},            // just below, within the tolerance
      {{0, 0}, std::nullopt},                            // the line break's zero box
  };
  for (const auto& c : cases) EXPECT_EQ(hit_char(text, c.at), c.hit) << c.at.x << "," << c.at.y;

  // Overlapping boxes: the first in index order.
  PageText overlapping = layout(0, {U"ab"});
  overlapping.boxes[1] = overlapping.boxes[0];
  EXPECT_EQ(hit_char(overlapping, at_char(0, 0)), 0u);
}

TEST(NearestChar, VerticalDistanceWeighsEightTimesAndTiesGoToTheLowerIndex) {
  const PageText text = layout(0, {U"abcdefgh", U"ij"});
  const struct {
    PointF at;
    std::optional<size_t> nearest;
  } cases[] = {
      // Level with "ij" but under "h": "j" is 36 pt away sideways, "h" 15 pt up,
      // which counts as 120.
      {{kLeft + 8 * kCharW, kTop + kLineStep + 5}, 11},
      // 5 pt below the last line, under "e": "j" (15 + 8 * 5) beats "e" (8 * 25).
      {{kLeft + 4.5f * kCharW, kTop + kLineStep + kCharH + 5}, 11},
      // Right of the first line's end, level with it: its last character.
      {{kLeft + 8 * kCharW + 30, kTop + 5}, 7},
      // Between the lines, as far from "a" as from "i": the lower index wins.
      {{kLeft + 3, kTop + kCharH + 5}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest_char(text, c.at), c.nearest) << c.at.x;
  EXPECT_EQ(nearest_char(PageText{}, {5, 5}), std::nullopt);
}

TEST(WordAt, LettersDigitsUnderscoreAndMarks) {
  const struct {
    std::u32string_view line;
    size_t at;
    std::optional<CharSpan> word;
  } cases[] = {
      {U"x foo_bar1, baz", 6, CharSpan{2, 9}},  // bounded by the space and the comma
      {U"x foo_bar1, baz", 10, std::nullopt},   // the comma itself
      {U"말 한국어 단어", 3, CharSpan{2, 4}},
      {U"un café noir", 5, CharSpan{3, 6}},        // precomposed
      {U"un cafe\u0301 noir", 6, CharSpan{3, 7}},  // decomposed accent
      {U"คน ที่นี่ ดี", 4, CharSpan{3, 8}},             // Thai tone marks
      {U"ॐ नमस्ते जी", 3, CharSpan{2, 7}},           // vowel signs and virama
      {U"12,5 km", 1, CharSpan{0, 1}},
      {U"ab", 5, std::nullopt},  // past the end
  };
  for (const auto& c : cases) {
    const PageText text = layout(0, {c.line});
    EXPECT_EQ(word_at(text, c.at), c.word) << "case " << (&c - cases);
  }
}

// ---- Rectangles ----------------------------------------------------------------------------

TEST(SelectionRects, MergingRules) {
  // Two lines: one rectangle each; the boxless line break adds nothing.
  const PageText two = layout(0, {U"abc", U"de"});
  EXPECT_EQ(selection_rects(two, 1, 6),
            (std::vector<RectF>{line_rect(0, 1, 2), line_rect(1, 0, 1)}));

  // A superscript overlapping the line by 6 of its 8 pt joins the line.
  PageText sup = layout(0, {U"x2y"});
  sup.boxes[1] = {kLeft + kCharW, kTop - 2, kCharW, 8};
  EXPECT_EQ(selection_rects(sup, 0, 2),
            (std::vector<RectF>{{kLeft, kTop - 2, 3 * kCharW, kCharH + 2}}));

  // A box elsewhere interrupts the line: the line continues as a new rectangle.
  PageText cut = layout(0, {U"abcd"});
  cut.boxes[2] = {kLeft, 200, kCharW, kCharH};
  EXPECT_EQ(selection_rects(cut, 0, 3).size(), 3u);

  // Boxes without height are skipped.
  PageText flat = layout(0, {U"ab"});
  flat.boxes[0].h = 0;
  EXPECT_EQ(selection_rects(flat, 0, 1), (std::vector<RectF>{line_rect(0, 1, 1)}));

  // A page without characters, with "last" at count - 1 as callers compute it.
  const PageText empty{3, {}, {}};
  EXPECT_TRUE(selection_rects(empty, 0, empty.size() - 1).empty());
  EXPECT_TRUE(selection_rects(empty, 0, 0).empty());
}

// ---- Selection and copy --------------------------------------------------------------------

class Selecting : public ::testing::Test {
 protected:
  void SetUp() override {
    put(layout(0, {U"first line", U"second line"}));
    put(layout(1, {U"third"}));
    // Page 2's text ends with its own line break: no separator is added after it.
    PageText ends_in_break = layout(2, {U"fourth"});
    ends_in_break.chars.insert(ends_in_break.chars.end(), {U'\r', U'\n'});
    ends_in_break.boxes.insert(ends_in_break.boxes.end(), {CharBox{}, CharBox{}});
    put(std::move(ends_in_break));
    put(layout(3, {U"fifth page"}));
  }
  void put(PageText text) {
    const uint32_t page = text.page;
    tab_.requested.insert(page);
    apply_page_text(tab_, PageTextLoaded{0, page, std::move(text.chars), std::move(text.boxes)});
  }
  std::optional<std::string> copied() const { return selected_text(tab_.pages, tab_.selection); }

  TabText tab_;
};

TEST_F(Selecting, FromAPointToAPointAcrossLinesAndPages) {
  ASSERT_TRUE(tab_.requested.empty());
  // From "line" on page 0 to the middle of "fifth" on page 3.
  ASSERT_TRUE(begin_selection(tab_, 0, at_char(0, 6)));
  extend_selection(tab_, 3, at_char(0, 2));
  EXPECT_EQ(copied(), "line\r\nsecond line\r\nthird\r\nfourth\r\nfif");

  const std::vector<PageRects> rects = selection_page_rects(tab_.pages, tab_.selection);
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[0].page, 0u);
  EXPECT_EQ(rects[0].rects, (std::vector<RectF>{line_rect(0, 6, 9), line_rect(1, 0, 10)}));
  EXPECT_EQ(rects[1].rects, (std::vector<RectF>{line_rect(0, 0, 4)}));
  EXPECT_EQ(rects[2].rects, (std::vector<RectF>{line_rect(0, 0, 5)}));
  EXPECT_EQ(rects[3].page, 3u);
  EXPECT_EQ(rects[3].rects, (std::vector<RectF>{line_rect(0, 0, 2)}));

  // Dragging the other way selects the same characters.
  ASSERT_TRUE(begin_selection(tab_, 3, at_char(0, 2)));
  extend_selection(tab_, 0, at_char(0, 6));
  EXPECT_EQ(copied(), "line\r\nsecond line\r\nthird\r\nfourth\r\nfif");
}

TEST_F(Selecting, PagesWithoutTextAreSkippedAndUncopyableCharactersLeftOut) {
  tab_.pages.erase(1);
  tab_.selection = {true, {3, 3}, {0, 12}};
  EXPECT_EQ(copied(), "second line\r\nfourth\r\nfift");

  put(PageText{7, {U'a', 0, U'b', 0xFFFE, U'c', 0xFFFF, 0x1F600}, std::vector<CharBox>(7)});
  tab_.selection = {true, {7, 0}, {7, 6}};
  EXPECT_EQ(copied(), "abc\U0001F600");
}

TEST_F(Selecting, PressingBesideTextOrDoubleClickingAWord) {
  ASSERT_TRUE(select_word(tab_, 0, at_char(1, 2)));
  EXPECT_EQ(copied(), "second");
  // A double-click on the space leaves the selection; a press there ends it.
  EXPECT_FALSE(select_word(tab_, 0, at_char(1, 6)));
  EXPECT_EQ(copied(), "second");
  EXPECT_FALSE(begin_selection(tab_, 0, {300, 300}));
  EXPECT_EQ(copied(), std::nullopt);
  // Nothing to copy from a page that has no characters.
  put(PageText{9, {}, {}});
  EXPECT_FALSE(begin_selection(tab_, 9, {20, 20}));
  tab_.selection = {true, {9, 0}, {9, 0}};
  EXPECT_EQ(copied(), std::nullopt);
}

TEST_F(Selecting, AChangedPageIsAskedForAgainAndEndsTheSelection) {
  tab_.selection = {true, {0, 0}, {1, 2}};
  drop_page_texts(tab_, 1);
  EXPECT_FALSE(tab_.selection.active);
  EXPECT_FALSE(tab_.pages.contains(1));
  EXPECT_TRUE(tab_.pages.contains(0));
  drop_page_texts(tab_, std::nullopt);
  EXPECT_TRUE(tab_.pages.empty());
}

// ---- Find state ----------------------------------------------------------------------------

FindHit one_rect(float x) { return {RectF{x, 10, 20, 10}}; }

// A running search over documents 1 (active), 2 and 3.
class Finding : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.query = "word";
    const StartFind request = start_search(state_, {1, 2, 3});
    EXPECT_EQ(request.docs, (std::vector<DocId>{1, 2, 3}));
    EXPECT_EQ(request.query, "word");
    EXPECT_EQ(request.generation, state_.generation);
  }
  void hits(DocId doc, uint32_t page, size_t count) {
    std::vector<FindHit> list;
    for (size_t i = 0; i < count; ++i) list.push_back(one_rect(10.0f * i));
    on_find_hits(state_, FindHits{state_.generation, doc, page, std::move(list)});
  }
  FindOutcome finished(DocId doc, std::optional<DocId> active = 1) {
    return on_find_finished(state_, FindFinished{state_.generation, doc}, active);
  }

  FindState state_;
};

TEST_F(Finding, CounterText) {
  EXPECT_EQ(counter_text(state_, 1), "…");
  hits(1, 0, 4);
  hits(1, 2, 6);
  state_.docs[1].current = HitRef{2, 1};  // the sixth of ten
  EXPECT_EQ(counter_text(state_, 1), "6 / 10…");
  hits(2, 5, 7);
  finished(1);
  finished(2);
  finished(3);
  EXPECT_EQ(counter_text(state_, 1), "6 / 10  +7");
  EXPECT_EQ(counter_text(state_, 3), "0 / 0  +17");

  FindState none;
  none.query = "zzz";
  start_search(none, {1});
  on_find_finished(none, FindFinished{none.generation, 1}, 1);
  EXPECT_EQ(counter_text(none, 1), "0 / 0");
  none.query = "";
  EXPECT_EQ(counter_text(none, 1), "");
}

TEST_F(Finding, StaleEventsAreIgnoredAndTheActiveDocumentGetsItsFirstHit) {
  on_find_hits(state_, FindHits{state_.generation - 1, 1, 0, {one_rect(0)}});
  EXPECT_TRUE(state_.docs[1].pages.empty());
  hits(1, 3, 2);
  hits(1, 1, 1);
  const FindOutcome done = finished(1);
  EXPECT_TRUE(done.scroll_to_current);
  EXPECT_FALSE(done.no_matches);
  EXPECT_EQ(current_hit(state_, 1), (HitRef{1, 0}));  // the first page's first hit
  // A document that is not active does not move its current hit.
  hits(2, 0, 1);
  EXPECT_FALSE(finished(2).scroll_to_current);
  EXPECT_EQ(current_hit(state_, 2), std::nullopt);
}

TEST_F(Finding, NoMatchesIsShownOnceWhenTheLastDocumentEnds) {
  EXPECT_FALSE(finished(1).no_matches);
  EXPECT_FALSE(finished(2).no_matches);
  EXPECT_TRUE(finished(3).no_matches);
  EXPECT_FALSE(finished(3).no_matches);  // not a second time
  EXPECT_EQ(counter_text(state_, 1), "0 / 0");
}

TEST_F(Finding, ClosingAWaitingDocumentStillEndsTheSearch) {
  finished(1);
  finished(2);
  // Document 3 closes before it was searched: the search ends here...
  EXPECT_TRUE(forget_document(state_, 3).no_matches);
  EXPECT_TRUE(state_.pending.empty());
  EXPECT_EQ(counter_text(state_, 1), "0 / 0");
  // ...and the engine's FindFinished for it, arriving later, changes nothing.
  EXPECT_EQ(finished(3).no_matches, false);
}

TEST_F(Finding, NextAndPreviousAcrossDocuments) {
  hits(1, 0, 2);  // A: active, two hits
  hits(3, 4, 3);  // C: three hits; B has none
  const std::vector<DocId> tabs{1, 2, 3};
  const struct {
    std::optional<HitRef> current;  // in A before the step
    int direction;
    HitTarget target;
  } cases[] = {
      {HitRef{0, 0}, +1, {1, {0, 1}}},  // within A
      {HitRef{0, 1}, +1, {3, {4, 0}}},  // past A's last: C's first
      {HitRef{0, 0}, -1, {3, {4, 2}}},  // before A's first: C's last (backwards, cyclic)
      {std::nullopt, +1, {1, {0, 0}}},  // no current hit: the first, either way
      {std::nullopt, -1, {1, {0, 0}}},
  };
  for (const auto& c : cases) {
    state_.docs[1].current = c.current;
    EXPECT_EQ(step_hit(state_, tabs, 1, c.direction), c.target) << c.direction;
    EXPECT_EQ(current_hit(state_, c.target.doc), c.target.hit);
  }

  // With hits only in A, F3 wraps to A's first hit.
  state_.docs[3].pages.clear();
  state_.docs[1].current = HitRef{0, 1};
  EXPECT_EQ(step_hit(state_, tabs, 1, +1), (HitTarget{1, {0, 0}}));
  // With no hits anywhere, nothing happens.
  state_.docs[1].pages.clear();
  EXPECT_EQ(step_hit(state_, tabs, 1, +1), std::nullopt);
}

TEST_F(Finding, AnEditThatDropsHitsNeverLeavesACurrentHitPointingAtThem) {
  hits(1, 0, 2);
  hits(1, 5, 3);
  state_.docs[1].current = HitRef{5, 2};
  drop_page_hits(state_, 1, 5);
  EXPECT_EQ(state_.docs[1].current, std::nullopt);
  EXPECT_EQ(counter_text(state_, 1), "0 / 2…");
  EXPECT_EQ(step_hit(state_, {1}, 1, +1), (HitTarget{1, {0, 0}}));

  // A page that comes back with fewer hits keeps the current hit on its last one.
  state_.docs[1].current = HitRef{0, 1};
  hits(1, 0, 1);
  EXPECT_EQ(current_hit(state_, 1), (HitRef{0, 0}));

  drop_page_hits(state_, 1, std::nullopt);
  EXPECT_EQ(current_hit(state_, 1), std::nullopt);
  EXPECT_EQ(find_hit(state_, 1, HitRef{0, 0}), nullptr);
}

TEST_F(Finding, ClosingTheBarEndsTheSearchAndIgnoresLateResults) {
  hits(1, 0, 1);
  const FindGeneration running = state_.generation;
  const StartFind stop = close_search(state_);
  EXPECT_TRUE(stop.docs.empty());
  EXPECT_TRUE(stop.query.empty());
  EXPECT_GT(stop.generation, running);
  EXPECT_TRUE(state_.pending.empty());
  on_find_hits(state_, FindHits{running, 1, 2, {one_rect(0)}});
  EXPECT_TRUE(state_.docs.empty());
  EXPECT_EQ(counter_text(state_, 1), "");

  // An empty query searches nothing but still starts a new generation.
  state_.query = "";
  const StartFind empty = start_search(state_, {1, 2});
  EXPECT_TRUE(empty.docs.empty());
  EXPECT_TRUE(state_.pending.empty());
}

}  // namespace
}  // namespace brisvel

// ---- Find keys ---------------------------------------------------------------------------

namespace brisvel {
namespace {

TEST(FindKey, KeepsEveryPageAQueryCanBeFoundOn) {
  // Pages PDFium would match must pass: case differences, the query's words
  // across a line break, a surrogate pair; pages that differ must not.
  const struct {
    std::u16string page, query;
    bool may_hold;
  } cases[] = {
      {u"The Quick\r\nbrown", u"quick brown", true},
      {u"The Quick\r\nbrown", u"QUICKBROWN", true},  // wider than PDFium: it decides
      {u"STRASSE Straße", u"STRAßE", true},
      {u"\u0130stanbul", u"istanbul", true},  // capital dotted I lowers to i
      {u"\u00C9T\u00C9\u00A0\u00E9t\u00E9", u"été", true},
      {u"한국어 텍스트", u"어텍", true},
      {u"a\U0001F600b", u"\U0001F600b", true},
      {u"a\U0001F600b", u"\U0001F601", false},
      {u"hay 42", u"needle", false},
      {u"", u"x", false},
      {u"anything", u"  ", true},  // nothing left to rule a page out
  };
  for (const auto& c : cases)
    EXPECT_EQ(key_may_hold(find_key(c.page), find_key(c.query)), c.may_hold)
        << utf8_from_utf16(c.page) << " / " << utf8_from_utf16(c.query);
}

}  // namespace
}  // namespace brisvel
