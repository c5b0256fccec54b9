// The find bar, call by call, through the recording canvas (7 pixels a UTF-8
// byte, so "…" is 21). The order is fixed: border, bar, counter (when there is
// one), the clipped query or placeholder, the caret.
#include "app/features/find/find_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/recording_canvas.h"
#include "i18n/tr.h"
#include "text/find_state.h"

namespace brisvel {
namespace {

using Calls = std::vector<std::string>;

Calls paint(const FindBarView& view, double s, const Palette& colours = kLightPalette) {
  RecordingCanvas canvas;
  paint_find_bar(view, canvas, FrameSize{1400, 900, s}, colours);
  return canvas.calls;
}

// 1000 x 700 at scale 1 with tabs open: the document area below 74 pixels of chrome.
constexpr RectD kDesk{0, 74, 1000, 626};
// 1400 x 900 at scale 1.75: 130 pixels of chrome, a 329-pixel side panel.
constexpr RectD kScaledBesidePanel{329, 130, 1071, 770};

struct LayoutCase {
  const char* name;
  RectD viewport;
  double counter_width, s;
  std::string border, bar, counter, query;
  double caret_top, caret_bottom;
};

// The bar: max(120, min(340, w - 40)) DIP wide, 24 DIP from the pane's right
// edge, 10 DIP below its top, 38 DIP high, whole pixels rounding halves up;
// the query box max(10 px, width - counter - 36 DIP), 14 DIP in from the left.
TEST(FindBarLayoutTest, BoxesFollowThePaneAndTheCounter) {
  const LayoutCase cases[] = {
      {"scale 1", kDesk, 63, 1, "(635,83 342x40)", "(636,84 340x38)", "(650,84 312x38)",
       "(650,84 241x38)", 94, 112},
      {"scale 1.75 beside the side panel", kScaledBesidePanel, 63, 1.75, "(762,147 597x69)",
       "(763,148 595x67)", "(787.5,148 546x67)", "(787.5,148 469x67)", 165.5, 197.5},
      // 10 x 1.25 = 12.5 and 38 x 1.25 = 47.5 both round up.
      {"scale 1.25", RectD{0, 93, 800, 507}, 0, 1.25, "(344,105 427x50)", "(345,106 425x48)",
       "(362.5,106 390x48)", "(362.5,106 380x48)", 118.5, 141.5},
      {"left pane of two, 240 wide", RectD{0, 74, 240, 626}, 0, 1, "(15,83 202x40)",
       "(16,84 200x38)", "(30,84 172x38)", "(30,84 164x38)", 94, 112},
      // The 120-DIP floor wins over the pane and the counter crowds the query
      // down to its 10-pixel floor.
      {"pane too narrow", RectD{0, 74, 100, 626}, 105, 1, "(-45,83 122x40)", "(-44,84 120x38)",
       "(-30,84 92x38)", "(-30,84 10x38)", 94, 112},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FindBarLayout l = find_bar_layout(c.viewport, c.counter_width, c.s);
    EXPECT_EQ(describe(l.border), c.border);
    EXPECT_EQ(describe(l.bar), c.bar);
    EXPECT_EQ(describe(l.counter), c.counter);
    EXPECT_EQ(describe(l.query), c.query);
    EXPECT_EQ(l.caret_top, c.caret_top);
    EXPECT_EQ(l.caret_bottom, c.caret_bottom);
  }
}

struct PaintCase {
  const char* name;
  FindBarView view;
  double s;
  const Palette* colours;
  Calls expected;
};

TEST(FindBarPaintTest, WholeBarAtEachScaleAndTheme) {
  const PaintCase cases[] = {
      {"scale 1",
       {kDesk, "word", "3 / 10…", true},
       1,
       &kLightPalette,
       {
           "fill-round (635,83 342x40) r9 #D5D8DE",
           "fill-round (636,84 340x38) r8 #FFFFFF",
           "text \"3 / 10…\" (650,84 312x38) body #6B7078 trailing",
           "clip (650,84 241x38)",
           "text \"word\" (650,84 241x38) body #1B1D21 leading",
           "unclip",
           "line 679,94 679,112 #E5484D w1.5",  // 1 pixel after the 28-pixel query
       }},
      // The border stays one device pixel, and so does the caret's gap.
      {"scale 1.75",
       {kScaledBesidePanel, "abc", "0 / 5  +7", true},
       1.75,
       &kLightPalette,
       {
           "fill-round (762,147 597x69) r15.75 #D5D8DE",
           "fill-round (763,148 595x67) r14 #FFFFFF",
           "text \"0 / 5  +7\" (787.5,148 546x67) body #6B7078 trailing",
           "clip (787.5,148 469x67)",
           "text \"abc\" (787.5,148 469x67) body #1B1D21 leading",
           "unclip",
           "line 809.5,165.5 809.5,197.5 #E5484D w2.625",
       }},
      {"dark",
       {kDesk, "word", "3 / 10…", true},
       1,
       &kDarkPalette,
       {
           "fill-round (635,83 342x40) r9 #3A3C42",
           "fill-round (636,84 340x38) r8 #34363B",
           "text \"3 / 10…\" (650,84 312x38) body #9A9EA6 trailing",
           "clip (650,84 241x38)",
           "text \"word\" (650,84 241x38) body #ECEDEF leading",
           "unclip",
           "line 679,94 679,112 #F2686C w1.5",
       }},
      // An empty query has no counter and shows the placeholder; the caret
      // stands at the start.
      {"empty query, dark",
       {kDesk, "", "", true},
       1,
       &kDarkPalette,
       {
           "fill-round (635,83 342x40) r9 #3A3C42",
           "fill-round (636,84 340x38) r8 #34363B",
           "clip (650,84 304x38)",
           "text \"Find in document\" (650,84 304x38) body #9A9EA6 leading",
           "unclip",
           "line 651,94 651,112 #F2686C w1.5",
       }},
      // A narrow pane's placeholder is cut short with an ellipsis, not mid-glyph.
      {"placeholder in a 120-DIP bar, no caret",
       {RectD{0, 74, 100, 626}, "", "", false},
       1,
       &kLightPalette,
       {
           "fill-round (-45,83 122x40) r9 #D5D8DE",
           "fill-round (-44,84 120x38) r8 #FFFFFF",
           "clip (-30,84 84x38)",
           "text \"Find in d…\" (-30,84 84x38) body #6B7078 leading",
           "unclip",
       }},
  };
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paint(c.view, c.s, *c.colours), c.expected);
  }
}

// The counter comes from the find state as the App keeps it; a search that
// found nothing anywhere ends at "0 / 0" in the bar (the "No matches found"
// notice is the toast's), and the query box gives up what the counter takes.
TEST(FindBarPaintTest, CounterOfEachSearchState) {
  const DocId active = 1, other = 2;
  const FindHit hit{RectF{10, 10, 20, 8}};
  struct Case {
    const char* name;
    bool searching;
    size_t active_hits, other_hits;
    bool current;  // the second hit of the active document
    std::string counter_call, query_clip;
  } cases[] = {
      {"searching, nothing yet", true, 0, 0, false,
       "text \"…\" (650,84 312x38) body #6B7078 trailing", "clip (650,84 283x38)"},
      {"finished with no matches", false, 0, 0, false,
       "text \"0 / 0\" (650,84 312x38) body #6B7078 trailing", "clip (650,84 269x38)"},
      {"hits here and elsewhere, still searching", true, 3, 7, true,
       "text \"2 / 3  +7…\" (650,84 312x38) body #6B7078 trailing", "clip (650,84 220x38)"},
      {"hits elsewhere only", false, 0, 4, false,
       "text \"0 / 0  +4\" (650,84 312x38) body #6B7078 trailing", "clip (650,84 241x38)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FindState state;
    state.query = "zebra";
    if (c.searching) state.pending.insert(active);
    DocFind& mine = state.docs[active];
    if (c.active_hits > 0) mine.pages[0] = std::vector<FindHit>(c.active_hits, hit);
    if (c.current) mine.current = HitRef{0, 1};
    if (c.other_hits > 0) state.docs[other].pages[4] = std::vector<FindHit>(c.other_hits, hit);

    const Calls calls = paint({kDesk, *state.query, counter_text(state, active), true}, 1);
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[2], c.counter_call);
    EXPECT_EQ(calls[3], c.query_clip);
    for (const std::string& call : calls)
      EXPECT_EQ(call.find("No matches"), std::string::npos) << call;
  }
}

struct LongQueryCase {
  const char* name;
  RectD viewport;
  double s;
  std::string query, counter;
  std::string clip, text_box, caret;
};

// A query wider than its box is shifted left so its end stays one pixel before
// the caret, which stops at the end of the box; the text box is never narrower
// than the query, so the line cannot wrap at its spaces.
TEST(FindBarPaintTest, LongQueriesScrollInsideTheirBox) {
  const LongQueryCase cases[] = {
      // 301 pixels and the caret's pixel in a 304-pixel box.
      {"fits", kDesk, 1, std::string(43, 'a'), "", "clip (650,84 304x38)", "(650,84 304x38)",
       "line 952,94 952,112 #E5484D w1.5"},
      // 308 + 1 - 304: shifted by 5.
      {"just too long", kDesk, 1, std::string(44, 'a'), "", "clip (650,84 304x38)",
       "(645,84 309x38)", "line 954,94 954,112 #E5484D w1.5"},
      {"far too long", kDesk, 1, std::string(200, 'a'), "", "clip (650,84 304x38)",
       "(-447,84 1401x38)", "line 954,94 954,112 #E5484D w1.5"},
      // 50 bytes, 350 pixels, in the 269 the counter leaves.
      {"Hangul beside a counter", kDesk, 1, "한국어 검색 한국어 검색 한국어 검색", "1 / 2",
       "clip (650,84 269x38)", "(568,84 351x38)", "line 919,94 919,112 #E5484D w1.5"},
      {"scale 1.75", kScaledBesidePanel, 1.75, std::string(70, 'x'), "0 / 5  +7",
       "clip (787.5,148 469x67)", "(765.5,148 491x67)",
       "line 1256.5,165.5 1256.5,197.5 #E5484D w2.625"},
  };
  const auto seven_a_byte = [](std::string_view t) { return 7.0 * static_cast<double>(t.size()); };
  for (const LongQueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FindBarView view{c.viewport, c.query, c.counter, true};
    const Calls calls = paint(view, c.s);
    const size_t clip = c.counter.empty() ? 2 : 3;
    ASSERT_EQ(calls.size(), clip + 4);
    EXPECT_EQ(calls[clip], c.clip);
    EXPECT_EQ(calls[clip + 1], "text \"" + c.query + "\" " + c.text_box + " body #1B1D21 leading");
    EXPECT_EQ(calls[clip + 2], "unclip");
    EXPECT_EQ(calls[clip + 3], c.caret);

    // The input method is told the caret the bar shows: drawn from its box,
    // it is the same line.
    const Box caret = find_caret_box(view, c.s, seven_a_byte);
    RecordingCanvas replay;
    const double middle = caret.x + caret.w / 2;
    replay.line(middle, caret.y, middle, caret.y + caret.h, kLightPalette.accent, caret.w);
    EXPECT_EQ(replay.calls, Calls{c.caret});
  }
}

TEST(FindBarTextTest, PlaceholderIsTranslatedEverywhere) {
  const UiLanguage languages[] = {UiLanguage::Ja, UiLanguage::ZhHans, UiLanguage::ZhHant,
                                  UiLanguage::Es, UiLanguage::Fr,     UiLanguage::De,
                                  UiLanguage::Pt, UiLanguage::Ru};
  EXPECT_EQ(translate(UiLanguage::Ko, "문서에서 찾기", "Find in document"), "문서에서 찾기");
  EXPECT_EQ(translate(UiLanguage::En, "문서에서 찾기", "Find in document"), "Find in document");
  for (UiLanguage language : languages) {
    const std::string_view text = translate(language, "문서에서 찾기", "Find in document");
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "Find in document") << static_cast<int>(language);
  }
}

}  // namespace
}  // namespace brisvel
