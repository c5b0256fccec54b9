/*
 * Tests text comparison stage by stage: compare_tokens splits characters into tokens with spans,
 * token_hash summarises a token sequence, changed_items marks items outside a longest common
 * subsequence, align_pages pairs the pages of two documents, mark_changed_pair turns changed
 * tokens into rectangles, and compare_documents combines them into per-page marks and counts.
 * Synthetic pages with predictable boxes let expected rectangles be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/compare_documents.h"
#include "text/compare_lcs.h"
#include "text/compare_tokens.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

// Each character is 6 points wide and 12 high and lines sit 20 apart, so column c of line l has
// the box {6c, 20l, 6, 12}.
constexpr float kCharW = 6, kCharH = 12, kLineStep = 20;

// A page whose characters get 6 x 12 pt boxes left to right; "\n" starts a new
// line and, like the breaks PDFium generates, has no box.
ComparePage page(std::u32string_view text) {
  ComparePage p;
  float x = 0, y = 0;
  for (char32_t c : text) {
    p.chars.push_back(c);
    if (c == U'\n') {
      // An empty box keeps boxes aligned one to one with chars.
      p.boxes.push_back({});
      x = 0, y += kLineStep;
    } else {
      p.boxes.push_back({x, y, kCharW, kCharH});
      x += kCharW;
    }
  }
  // A fixed size, which becomes the whole-page rectangle {0, 0, 200, 300} when a side is marked
  // without boxes.
  p.width = 200, p.height = 300;
  return p;
}

std::vector<std::string> texts(std::u32string_view text) {
  std::vector<std::string> out;
  for (const CompareToken& t : compare_tokens(std::u32string(text))) out.push_back(t.text);
  return out;
}

TEST(CompareTokens, SplitsAsDesigned) {
  struct Case {
    std::u32string_view input;
    std::vector<std::string> tokens;
  };
  // Whitespace of any kind, NUL, NEL and U+FFFE separate tokens; punctuation, symbols, underscore,
  // ideographs, kana, full-width letters and a combining mark each stand alone, while Hangul
  // words, a ligature and a superscript digit after a letter stay inside one token.
  const Case cases[] = {
      {U"Hello, world", {"Hello", ",", "world"}},
      {U"Hello\u00A0world", {"Hello", "world"}},
      {U"Hello\u3000world  \r\n", {"Hello", "world"}},
      {U"한국어 문서", {"한국어", "문서"}},
      {U"中文字", {"中", "文", "字"}},
      {U"カナ", {"カ", "ナ"}},
      {U"x² ½ ª µ", {"x²", "½", "ª", "µ"}},
      {U"a©b", {"a", "©", "b"}},
      {U"ＡＢ", {"Ａ", "Ｂ"}},
      {U"\U00020000\U00020001", {"\U00020000", "\U00020001"}},
      {U"ﬁle", {"ﬁle"}},
      {std::u32string_view(U"a\0b", 3), {"a", "b"}},
      {U"a\u0085b", {"a", "b"}},
      {U"ab\uFFFEcd", {"ab", "cd"}},
      {U"word_1", {"word", "_", "1"}},
      {U"e\u0301", {"e", "\u0301"}},
      {U"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(c.input), c.tokens) << to_utf8(c.input);
}

TEST(CompareTokens, IndicesCoverEachTokensCharacters) {
  const auto tokens = compare_tokens(std::u32string(U" ab, c\u00A0def"));
  ASSERT_EQ(tokens.size(), 4u);
  // Spans are inclusive indices into the input: the leading space is 0, so "ab" is 1 to 2, the
  // comma 3, "c" 5 and, past the no-break space at 6, "def" 7 to 9.
  const size_t spans[][2] = {{1, 2}, {3, 3}, {5, 5}, {7, 9}};
  for (size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].first, spans[i][0]) << i;
    EXPECT_EQ(tokens[i].last, spans[i][1]) << i;
  }
}

TEST(CompareTokens, HashSeparatesTokenBoundariesAndIgnoresSpacing) {
  const auto hash = [](std::u32string_view text) {
    return token_hash(compare_tokens(std::u32string(text)));
  };
  // Moving a boundary or swapping tokens must change the hash, while spacing and line breaks,
  // which yield no tokens, must not.
  EXPECT_NE(hash(U"ab c"), hash(U"a bc"));
  EXPECT_NE(hash(U"a b"), hash(U"b a"));
  EXPECT_NE(hash(U""), hash(U"a"));
  EXPECT_EQ(hash(U"Hello  world"), hash(U"Hello\r\nworld"));
  EXPECT_EQ(hash(U""), hash(U" \n "));
}

// Joins the flagged tokens with single spaces, so a case can state its changed tokens as one short
// string.
std::string marked(std::u32string_view text, const std::vector<bool>& changed) {
  const auto tokens = compare_tokens(std::u32string(text));
  std::string out;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (changed[i]) out += (out.empty() ? "" : " ") + tokens[i].text;
  return out;
}

TEST(CompareLcs, MarksTheChangedTokensOnBothSides) {
  struct Case {
    std::u32string_view a, b;
    std::string changed_a, changed_b;
  };
  // In the cat and mat case the common subsequence keeps "the", "sat", "on" and "mat", so A's
  // second "the" and B's "a" are changed along with cat and dog.
  const Case cases[] = {
      {U"a b c", U"a x c", "b", "x"},
      // The tie goes to A: the first "a" of A and the last of B are changed.
      {U"a b", U"b a", "a", "a"},
      {U"a b c d", U"a c d", "b", ""},
      {U"a c", U"a b c", "", "b"},
      {U"", U"a b c", "", "a b c"},
      {U"the cat sat on the mat", U"the dog sat on a mat", "cat the", "dog a"},
      {U"x y z", U"x y z", "", ""},
  };
  for (const Case& c : cases) {
    const auto ta = compare_tokens(std::u32string(c.a));
    const auto tb = compare_tokens(std::u32string(c.b));
    const ChangedItems changed = changed_items(
        ta.size(), tb.size(), [&](size_t i, size_t j) { return ta[i].text == tb[j].text; });
    EXPECT_EQ(marked(c.a, changed.a), c.changed_a) << to_utf8(c.a) << " | " << to_utf8(c.b);
    EXPECT_EQ(marked(c.b, changed.b), c.changed_b) << to_utf8(c.a) << " | " << to_utf8(c.b);
  }
}

TEST(CompareLcs, MiddlesBeyondTheLimitAreChangedWholesale) {
  // 4001 x 4001 cells are more than the table may hold; the shared ends stay unmarked.
  const size_t n = 4003;
  // Only the first and last items match, each only its counterpart, so the ends form a shared
  // prefix and suffix and all 4001 middle items differ.
  const auto equal = [&](size_t i, size_t j) {
    const bool end_a = i == 0 || i == n - 1, end_b = j == 0 || j == n - 1;
    return end_a && end_b && i == j;
  };
  const ChangedItems changed = changed_items(n, n, equal);
  EXPECT_FALSE(changed.a.front());
  EXPECT_FALSE(changed.b.back());
  for (size_t i = 1; i + 1 < n; ++i) ASSERT_TRUE(changed.a[i] && changed.b[i]) << i;
}

std::vector<PageTokens> tokens_of(std::initializer_list<std::u32string_view> pages) {
  std::vector<PageTokens> out;
  for (auto text : pages) out.push_back(page_tokens(page(text)));
  return out;
}

TEST(CompareAlignment, PairsPagesAsDesigned) {
  using P = PagePairing;
  struct Case {
    const char* name;
    std::vector<PageTokens> a, b;
    std::vector<PagePairing> pairs;
  };
  // Pages paired unchanged are left out, so identical documents give an empty list; a pair names a
  // changed page on both sides and a lone index a page only one side has. A moved page is not
  // followed: with x and y swapped, A's x counts as deleted and B's x as inserted while y stays
  // paired.
  const Case cases[] = {
      {"identical", tokens_of({U"one", U"two"}), tokens_of({U"one", U"two"}), {}},
      {"inserted page", tokens_of({U"one", U"two", U"three"}),
       tokens_of({U"one", U"two", U"new page", U"three"}), {P{std::nullopt, 2}}},
      {"deleted page", tokens_of({U"one", U"two", U"three"}), tokens_of({U"one", U"three"}),
       {P{1, std::nullopt}}},
      {"moved page", tokens_of({U"x", U"y"}), tokens_of({U"y", U"x"}),
       {P{0, std::nullopt}, P{std::nullopt, 1}}},
      {"changed word", tokens_of({U"one", U"a b c", U"three"}),
       tokens_of({U"one", U"a x c", U"three"}), {P{1, 1}}},
      // 1 of 4 distinct texts in common is just enough; 1 of 5 is not.
      {"similar enough", tokens_of({U"a b"}), tokens_of({U"a c d"}), {P{0, 0}}},
      {"too different", tokens_of({U"a b c"}), tokens_of({U"a d e"}),
       {P{0, std::nullopt}, P{std::nullopt, 0}}},
      {"empty against text", tokens_of({U""}), tokens_of({U"a b c"}),
       {P{0, std::nullopt}, P{std::nullopt, 0}}},
      {"no pages on one side", {}, tokens_of({U"a", U"b"}),
       {P{std::nullopt, 0}, P{std::nullopt, 1}}},
      // Every footer differs after an inserted page: the similarity still
      // realigns the pages and finds the inserted one.
      {"running footers", tokens_of({U"alpha text\nPage 1 of 3", U"beta text\nPage 2 of 3",
                                     U"gamma text\nPage 3 of 3"}),
       tokens_of({U"alpha text\nPage 1 of 4", U"inserted words\nPage 2 of 4",
                  U"beta text\nPage 3 of 4", U"gamma text\nPage 4 of 4"}),
       {P{0, 0}, P{std::nullopt, 1}, P{1, 2}, P{2, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(align_pages(c.a, c.b), c.pairs) << c.name;
}

TEST(CompareAlignment, LongRunsArePairedInOrder) {
  // 142 x 142 changed pages exceed the pairing table; the longer side's rest stands alone.
  std::vector<PageTokens> a, b;
  // Every A page differs from every B page by its first word, so all 142 by 143 pages fall in the
  // changed middle.
  for (int i = 0; i < 142; ++i) a.push_back(page_tokens(page(U"left " + std::u32string(1, U'a' + i % 26))));
  for (int i = 0; i < 143; ++i) b.push_back(page_tokens(page(U"right " + std::u32string(1, U'a' + i % 26) + U"!")));
  const auto pairs = align_pages(a, b);
  ASSERT_EQ(pairs.size(), 143u);
  for (uint32_t k = 0; k < 142; ++k) EXPECT_EQ(pairs[k], (PagePairing{k, k}));
  EXPECT_EQ(pairs.back(), (PagePairing{std::nullopt, 142}));
}

TEST(CompareMarks, RectanglesFollowTheChangedWords) {
  // "brown" wraps: "bro" ends line one, "wn" starts line two.
  const ComparePage a = page(U"the quick bro\nwn fox");
  const ComparePage b = page(U"the quick red fox");
  const PairMarks marks = mark_changed_pair(a, page_tokens(a), b, page_tokens(b));
  // A's "the quick " is 10 characters, so "bro" starts at 60 and spans 18 points; "wn" starts line
  // two at y 20 and spans 12.
  const std::vector<RectF> wrapped{{60, 0, 18, 12}, {0, 20, 12, 12}};
  EXPECT_EQ(marks.a, wrapped);
  EXPECT_EQ(marks.b, (std::vector<RectF>{{60, 0, 18, 12}}));
}

TEST(CompareMarks, NeighbouringChangedTokensKeepTheirOwnRectangles) {
  const ComparePage a = page(U"a bc.");
  const ComparePage b = page(U"a de,");
  const PairMarks marks = mark_changed_pair(a, page_tokens(a), b, page_tokens(b));
  // "de" at 12 to 24 and the comma at 24 to 30 touch but stay two rectangles.
  EXPECT_EQ(marks.b, (std::vector<RectF>{{12, 0, 12, 12}, {24, 0, 6, 12}}));
}

TEST(CompareMarks, SuperscriptJoinsItsLine) {
  ComparePage a = page(U"x2");
  a.boxes[1] = {6, -3, 4, 8};  // overlaps the line by 5 of its 8 points
  const ComparePage b = page(U"y");
  const PairMarks marks = mark_changed_pair(a, page_tokens(a), b, page_tokens(b));
  // The superscript runs from y -3 to 5 and x 6 to 10, so the union with the x box is 10 wide and
  // spans y -3 to 12, a height of 15.
  EXPECT_EQ(marks.a, (std::vector<RectF>{{0, -3, 10, 15}}));
}

TEST(CompareMarks, ASideWithoutUsableBoxesIsMarkedWhole) {
  ComparePage a = page(U"same changed");
  // From index 5 on, the characters of "changed" get zero-width, negative-height boxes that can't
  // be used.
  for (size_t i = 5; i < a.boxes.size(); ++i) a.boxes[i] = {7, 7, 0, -1};
  const ComparePage b = page(U"same words");
  const ComparePage empty = page(U"");
  const RectF whole{0, 0, 200, 300};
  const PairMarks no_boxes = mark_changed_pair(a, page_tokens(a), b, page_tokens(b));
  EXPECT_EQ(no_boxes.a, std::vector<RectF>{whole});
  // B's "words" starts after the 5 characters of "same ", at 30, and is 30 wide.
  EXPECT_EQ(no_boxes.b, (std::vector<RectF>{{30, 0, 30, 12}}));
  const PairMarks no_tokens = mark_changed_pair(empty, page_tokens(empty), b, page_tokens(b));
  EXPECT_EQ(no_tokens.a, std::vector<RectF>{whole});
  // Against an empty page every B token is inserted, so "same" and "words" each get a rectangle.
  EXPECT_EQ(no_tokens.b.size(), 2u);
  // Only inserted words: the side that lost nothing stays unmarked.
  const ComparePage shorter = page(U"same");
  const PairMarks inserted = mark_changed_pair(shorter, page_tokens(shorter), b, page_tokens(b));
  EXPECT_TRUE(inserted.a.empty());
}

TEST(CompareDocuments, ReportsOnlyMarkedPagesOnEachSide) {
  const std::vector<ComparePage> a{page(U"one"), page(U"two words"), page(U"three")};
  const std::vector<ComparePage> b{page(U"one"), page(U"two wards"), page(U"inserted"),
                                   page(U"three")};
  const ComparedDocuments result = compare_documents(a, b);
  ASSERT_EQ(result.a.size(), 1u);
  EXPECT_EQ(result.a[0].page, 1u);
  // "words" starts at column 4, so at 24, and its 5 characters span 30; B's inserted page has no
  // counterpart and is marked whole.
  EXPECT_EQ(result.a[0].rects, (std::vector<RectF>{{24, 0, 30, 12}}));
  ASSERT_EQ(result.b.size(), 2u);
  EXPECT_EQ(result.b[0].page, 1u);
  EXPECT_EQ(result.b[1].page, 2u);
  EXPECT_EQ(result.b[1].rects, (std::vector<RectF>{{0, 0, 200, 300}}));
  EXPECT_EQ(result.changed_tokens_a, 1u);
  EXPECT_EQ(result.changed_tokens_b, 2u) << "a changed word and the inserted page's word";

  const ComparedDocuments same = compare_documents(a, a);
  EXPECT_TRUE(same.a.empty() && same.b.empty());
  const ComparedDocuments spacing = compare_documents(
      std::vector<ComparePage>{page(U"a  b\nc")}, std::vector<ComparePage>{page(U"a b c")});
  // Only spacing and a line break differ, which tokens ignore, so nothing is reported.
  EXPECT_TRUE(spacing.a.empty() && spacing.b.empty());
}

}  // namespace
}  // namespace brisvel
