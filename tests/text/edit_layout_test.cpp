// The geometry of a live edit, on plain records.
#include <gtest/gtest.h>

#include <string>

#include "text/edit_layout.h"

namespace brisvel::text_edit {
namespace {

// The font size handed to find_block; the case names measure gaps in multiples of it, so 1.2 sizes
// is a 12 point step between baselines.
constexpr double kSize = 10;

// One object per line, starting at x 0, `chars` wide at one point a character.
Candidate line_at(size_t index, double baseline, std::u32string text, double x = 0) {
  // One point per character, so `line_at(1, 72.5, U"right", 7)` spans x 7 to 12.
  const double width = static_cast<double>(text.size());
  // Fills the candidate in order: index, left x, right x, baseline, text.
  return {index, x, x + width, baseline, std::move(text)};
}

// Reduces a block to its texts so that each case compares the whole block with one EXPECT_EQ.
std::vector<std::u32string> texts(const std::vector<BlockLine>& lines) {
  std::vector<std::u32string> out;
  for (const BlockLine& line : lines) out.push_back(line.text);
  return out;
}

TEST(EditBlock, TakesTheLinesOfOneParagraphOnly) {
  // `hit` is the index of the clicked candidate, and `expected` is the text of each line of the
  // block it should grow into.
  struct Case {
    const char* name;
    std::vector<Candidate> candidates;
    size_t hit;
    std::vector<std::u32string> expected;
  };
  // Traced numbers: baselines 100, 70, 58, 46, 28 give steps of 30 (3 sizes), 12, 12 (1.2 sizes)
  // and 18 (1.8 sizes). "left" ends at 4 and "right" starts at 7: 2.5 points higher and 3 points
  // apart, so it joins as "left right". At x 24 the gap is 20, two sizes, so that row splits.
  // "Hel" ends at 3 where "lo" starts, a gap of 0, so no space is put between them.
  const std::vector<Case> cases = {
      {"a paragraph at 1.2 sizes is one block; a heading 3 sizes above and a line 1.8 below are not",
       {line_at(0, 100, U"Heading"), line_at(1, 70, U"one"), line_at(2, 58, U"two"),
        line_at(3, 46, U"three"), line_at(4, 28, U"after")},
       2,
       {U"one", U"two", U"three"}},
      {"a row within 0.3 sizes is the same row",
       {line_at(0, 70, U"left"), line_at(1, 72.5, U"right", 7)},
       0,
       {U"left right"}},
      {"a gap of two sizes splits a row into columns",
       {line_at(0, 70, U"left"), line_at(1, 70, U"right", 24), line_at(2, 58, U"under")},
       0,
       {U"left", U"under"}},
      {"objects that touch join without a space",
       {line_at(0, 70, U"Hel"), line_at(1, 70, U"lo", 3)},
       1,
       {U"Hello"}},
      {"a trailing space is no character of the line",
       {line_at(0, 70, U"word "), line_at(1, 70, U"  ", 9)},
       0,
       {U"word"}},
      {"control characters are dropped",
       {line_at(0, 70, U"a\u0007b\u0085c")},
       0,
       {U"abc"}},
  };
  for (const Case& c : cases) {
    // Labels any failure inside the loop with the case's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(texts(find_block(c.candidates, c.hit, kSize)), c.expected);
  }
}

TEST(EditBlock, StopsAtSixtyLines) {
  std::vector<Candidate> candidates;
  for (size_t i = 0; i < 100; ++i)
    candidates.push_back(line_at(i, 1000 - 12.0 * static_cast<double>(i), U"line"));
  EXPECT_EQ(find_block(candidates, 50, kSize).size(), 60u);
  EXPECT_TRUE(find_block(candidates, 100, kSize).empty());
}

TEST(EditParagraphs, FullLinesContinueAndShortOnesEndTheParagraph) {
  std::vector<Candidate> candidates = {line_at(0, 70, U"a full line of text"),
                                       line_at(1, 58, U"ends here"),
                                       line_at(2, 46, U"new paragraph here"),
                                       line_at(3, 34, U" ")};
  const auto lines = find_block(candidates, 0, kSize);
  // "ends here", 9 wide against the widest 19, ends the first paragraph. The blank last line adds
  // a third, empty paragraph, which shows as the trailing newline and the third cache entry.
  const Paragraphs p = make_paragraphs(lines);
  EXPECT_EQ(p.text, U"a full line of text ends here\nnew paragraph here\n");
  ASSERT_EQ(p.cache.size(), 3u);
  EXPECT_EQ(p.cache[0].lines, (std::vector<std::u32string>{U"a full line of text", U"ends here"}));
  // The widest line is "a full line of text", 19 characters at one point each.
  EXPECT_DOUBLE_EQ(p.widest, 19);
}

// One point a character, as the tests above measure.
double chars(std::u32string_view text) { return static_cast<double>(text.size()); }

// Each visual line gives one caret position per character plus one after its end. The total equals
// text.size() + 1 only if every space or newline taken at a break is counted exactly once, e.g.
// "one" gives 3 + 1 = 4.
TEST(EditWrap, EveryCaretPositionSurvivesWrapping) {
  const std::vector<std::u32string> texts = {
      U"", U"one", U"double  spaces  kept here", U"an overlongwordthatneverfits here",
      U"para one\n\npara three\n\n", U"trailing space "};
  for (const std::u32string& text : texts) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    // `false` forbids the empty cache, and lines wrap at 10 points.
    const VisualLines laid = lay_out(text, {}, false, chars, 10.0);
    size_t positions = 0;
    for (const std::u32string& line : laid.lines) {
      positions += line.size() + 1;
      // Only a single word may run past the width.
      if (line.size() > 10) {
        // Only a single overlong word may pass the width, so such a line holds no space.
        EXPECT_EQ(line.find(U' '), std::u32string::npos);
      }
    }
    EXPECT_EQ(positions, text.size() + 1);
  }
}

TEST(EditWrap, TheCacheServesUnchangedParagraphsOnlyWhenAllowed) {
  // The stored lines differ from what a width of 100 would give, a single line, so the output
  // shows whether the cache entry was used.
  const std::vector<WrapEntry> cache = {{U"kept as it was laid", {U"kept as", U"it was laid"}}};
  const VisualLines cached = lay_out(U"kept as it was laid\nnew", cache, true, chars, 100.0);
  EXPECT_EQ(cached.lines, (std::vector<std::u32string>{U"kept as", U"it was laid", U"new"}));
  // Only the last visual line of each paragraph is marked as ending it.
  EXPECT_EQ(cached.ends_paragraph, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(cached.cache.size(), 2u);
  // The same cache with use turned off is ignored, and the paragraph is laid out again as one
  // line.
  const VisualLines fresh = lay_out(U"kept as it was laid", cache, false, chars, 100.0);
  EXPECT_EQ(fresh.lines, (std::vector<std::u32string>{U"kept as it was laid"}));
  // With no width, a line is never wrapped.
  EXPECT_EQ(lay_out(U"no wrap at all here", {}, false, chars, std::nullopt).lines.size(), 1u);
}

TEST(EditWrap, WordsAreMeasuredOncePerStyle) {
  int measured = 0;
  // Counts each call, so the test can see which words were served from the cache.
  const WidthFn measure = [&](std::u32string_view text) {
    ++measured;
    return 2.0 * static_cast<double>(text.size());  // a space is as wide as a letter
  };
  WordWidths widths;
  // At 2 points a character, the 9 characters give 18; the double space counts as two widths.
  EXPECT_DOUBLE_EQ(widths.line(U"ab cd  ab", measure), 18);
  const int first = measured;
  EXPECT_DOUBLE_EQ(widths.line(U"cd ab", measure), 10);
  // "cd", "ab" and the space were all measured before, so no new call is made.
  EXPECT_EQ(measured, first);
  // clear forgets the measured words, so "cd" is measured again.
  widths.clear();
  EXPECT_DOUBLE_EQ(widths.line(U"cd", measure), 4);
  EXPECT_GT(measured, first);
}

TEST(EditWrap, WhereABlockWraps) {
  // A click 200 points from the right edge of the page wraps at 164.
  const auto room_200 = room({400, 50}, {1, 0}, 600, 800);
  ASSERT_TRUE(room_200);
  EXPECT_DOUBLE_EQ(*room_200, 164);
  EXPECT_EQ(new_text_wrap_width(room_200, 12), 164);
  // At most 4 sizes plus 36 points from the edge never wraps.
  EXPECT_EQ(new_text_wrap_width(room({600 - 84, 50}, {1, 0}, 600, 800), 12), std::nullopt);
  // The room counts in units of the direction's length, along any direction.
  EXPECT_DOUBLE_EQ(*room({100, 700}, {0, -2}, 600, 800), (700 - 36) / 2.0);
  // A start past the page's right edge has no room.
  EXPECT_EQ(room({700, 50}, {1, 0}, 600, 800), std::nullopt);
  EXPECT_DOUBLE_EQ(block_wrap_width(2, 100, 12, std::nullopt).value_or(0), 101.5);
  // As asserted: room 50 gives 100 + 12 = 112, and room 300 gives the room itself.
  EXPECT_EQ(block_wrap_width(1, 100, 12, 50.0), 112);
  EXPECT_EQ(block_wrap_width(1, 100, 12, 300.0), 300);
  EXPECT_EQ(block_wrap_width(1, 100, 12, std::nullopt), std::nullopt);
}

TEST(EditStyle, TheMostDrawnStyleWinsAndTiesGoToTheGreaterKey) {
  const std::vector<StyleUse> uses = {
      {"Times", 10.5, 30}, {"Arial", 12, 20}, {"Arial", 12.1, 10}, {"Zapf", 200, 2}};
  // Times at 30 uses wins; Arial 12 and Arial 12.1 count as two different styles, 20 and 10.
  const DominantStyle style = dominant_style(uses);
  EXPECT_EQ(style.font, std::optional<std::string>("Times"));
  EXPECT_DOUBLE_EQ(style.size, 10.5);
  const std::vector<StyleUse> tie = {{"Arial", 12, 5}, {"Times", 12, 5}, {"Times", 4, 5}};
  // With equal counts "Times" beats "Arial", and of the two Times sizes the greater, 12, wins.
  EXPECT_EQ(dominant_style(tie).font, std::optional<std::string>("Times"));
  EXPECT_DOUBLE_EQ(dominant_style(tie).size, 12);
  const std::vector<StyleUse> tiny = {{"Arial", 2, 5}};
  // A size of 2 is raised to 6; an empty list gives no font at size 12.
  EXPECT_DOUBLE_EQ(dominant_style(tiny).size, 6);
  EXPECT_EQ(dominant_style({}).font, std::nullopt);
  EXPECT_DOUBLE_EQ(dominant_style({}).size, 12);
}

TEST(EditCaret, PositionsFromOffsetsOriginsOrEvenSpacing) {
  const std::vector<double> offsets = {0, 1, 3};
  // Offsets given for the characters are returned unchanged.
  EXPECT_EQ(caret_positions(2, 9, offsets, {}), offsets);
  // Origins of several objects arrive in any order; the end follows them.
  const std::vector<double> origins = {4, 0, 2};
  // The origins are sorted to 0, 2, 4, and the end, 7, is appended after them.
  EXPECT_EQ(caret_positions(3, 7, std::nullopt, origins), (std::vector<double>{0, 2, 4, 7}));
  // A space the text page added after the last object is passed over.
  EXPECT_EQ(caret_positions(2, 7, std::nullopt, origins), (std::vector<double>{0, 2, 7}));
  // Too few origins for the characters: even spacing to the end.
  EXPECT_EQ(caret_positions(4, 8, std::nullopt, origins), (std::vector<double>{0, 2, 4, 6, 8}));
  // Zero characters still leave one caret at 0.
  EXPECT_EQ(caret_positions(0, 8, std::nullopt, {}), (std::vector<double>{0}));
}

TEST(EditCaret, NewLinesKeepTheBlocksSpacing) {
  const std::vector<Vec> one = {{10, 100}};
  const Vec below = next_line_origin(one, {0, -12});
  // A single line steps 1.2 times the direction's length, 1.2 × 12 = 14.4, downward.
  EXPECT_NEAR(below.y, 100 - 14.4, 1e-9);
  const std::vector<Vec> two = {{10, 100}, {10, 80}};
  EXPECT_DOUBLE_EQ(next_line_origin(two, {0, -12}).y, 60);
}

}  // namespace
}  // namespace brisvel::text_edit
