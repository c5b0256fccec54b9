// The prompt dialog, call by call, through the recording canvas (7 pixels a
// UTF-8 byte). The order is fixed: dimming, box border, box, title, hint, field
// border, field, then the input section, the caret and the bottom line.
#include "app/paint_prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "app/features/annotate/note_prompt.h"
#include "app/features/open/password_prompt.h"
#include "app/features/pages/page_prompts.h"
#include "gfx/recording_canvas.h"

namespace brisvel {
namespace {

using Calls = std::vector<std::string>;

// Everything before the input section: dimming to the field's own fill.
constexpr size_t kBeforeInput = 7;
constexpr size_t kFieldBorder = 5;

Calls paint(const Prompt& prompt, const FrameSize& frame, const Palette& colours = kLightPalette) {
  RecordingCanvas canvas;
  paint_prompt(prompt, canvas, frame, colours);
  return canvas.calls;
}

// Between the field's fill and the bottom line: the clipped input and the caret.
Calls input_section(const Calls& calls) {
  if (calls.size() < kBeforeInput + 2) return {"frame too short"};
  return Calls(calls.begin() + kBeforeInput, calls.end() - 1);
}

bool mentions(const Calls& calls, const std::string& text) {
  for (const std::string& call : calls)
    if (call.find(text) != std::string::npos) return true;
  return false;
}

// 1000 x 700 at scale 1: a 460 x 190 box at (270, 255); the input starts at
// x 308 in a 384-pixel text area of the field (294, 339, 412 x 40).
constexpr FrameSize kDesk{1000, 700, 1};
// 1400 x 900 at scale 1.75: an 805 x 332.5 box at (298, 284).
constexpr FrameSize kScaled{1400, 900, 1.75};

struct GeometryCase {
  const char* name;
  FrameSize frame;
  Calls expected;
};

TEST(PaintPromptTest, WholeDialogAtEachScale) {
  const Prompt prompt = make_extract_prompt(1, 6);  // offers "7"
  const GeometryCase cases[] = {
      {"scale 1",
       kDesk,
       {
           "fill (0,0 1000x700) #000000@0.35",
           "fill-round (269,254 462x192) r13 #D5D8DE",
           "fill-round (270,255 460x190) r12 #FFFFFF",
           "text \"Extract pages\" (294,273 412x30) title #1B1D21 leading",
           "text \"Pages to put in a new document (e.g. 1-3, 5)\" (294,307 412x22) body "
           "#6B7078 leading",
           "fill-round (293,338 414x42) r7 #D5D8DE",
           "fill-round (294,339 412x40) r6 #F6F7F9",
           "clip (308,339 384x40)",
           "text \"7\" (308,339 384x40) body #1B1D21 leading",
           "unclip",
           "line 316,350 316,368 #1B1D21 w1.5",
           "text \"Enter to continue · Esc to cancel\" (294,393 412x24) body #6B7078 leading",
       }},
      // Sizes scale, the borders stay one device pixel, and so does the
      // caret's gap after the text.
      {"scale 1.75",
       kScaled,
       {
           "fill (0,0 1400x900) #000000@0.35",
           "fill-round (297,283 807x334.5) r22.75 #D5D8DE",
           "fill-round (298,284 805x332.5) r21 #FFFFFF",
           "text \"Extract pages\" (340,315.5 721x52.5) title #1B1D21 leading",
           "text \"Pages to put in a new document (e.g. 1-3, 5)\" (340,375 721x38.5) body "
           "#6B7078 leading",
           "fill-round (339,430 723x72) r12.25 #D5D8DE",
           "fill-round (340,431 721x70) r10.5 #F6F7F9",
           "clip (364.5,431 672x70)",
           "text \"7\" (364.5,431 672x70) body #1B1D21 leading",
           "unclip",
           "line 372.5,450.25 372.5,481.75 #1B1D21 w2.625",
           "text \"Enter to continue · Esc to cancel\" (340,525.5 721x42) body #6B7078 leading",
       }},
      // A window narrower than 500 pixels leaves 20 on each side of the box.
      {"narrow window",
       FrameSize{400, 300, 1},
       {
           "fill (0,0 400x300) #000000@0.35",
           "fill-round (19,54 362x192) r13 #D5D8DE",
           "fill-round (20,55 360x190) r12 #FFFFFF",
           "text \"Extract pages\" (44,73 312x30) title #1B1D21 leading",
           "text \"Pages to put in a new document (e.g. 1-3, 5)\" (44,107 312x22) body "
           "#6B7078 leading",
           "fill-round (43,138 314x42) r7 #D5D8DE",
           "fill-round (44,139 312x40) r6 #F6F7F9",
           "clip (58,139 284x40)",
           "text \"7\" (58,139 284x40) body #1B1D21 leading",
           "unclip",
           "line 66,150 66,168 #1B1D21 w1.5",
           "text \"Enter to continue · Esc to cancel\" (44,193 312x24) body #6B7078 leading",
       }},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paint(prompt, c.frame), c.expected);
  }
}

struct MaskedCase {
  const char* name;
  FrameSize frame;
  std::u16string typed;
  size_t dots;
  std::string first_dot, last_dot, caret;
};

// A password never reaches the canvas: one dot per character, as many as fit,
// the caret after the last dot; the hint is the document's file name.
TEST(PaintPromptTest, MaskedInputDrawsDotsNeverTheText) {
  const MaskedCase cases[] = {
      {"seven characters", kDesk, u"hunter2", 7,
       "fill-round (308.5,355.5 7x7) r3.5 #1B1D21",   // centre 4 right of the start
       "fill-round (380.5,355.5 7x7) r3.5 #1B1D21",   // 12 apart
       "line 393,350 393,368 #1B1D21 w1.5"},
      {"more than fit", kDesk, u"swordfishswordfishswordfishswordfish1234", 32,  // floor(384 / 12)
       "fill-round (308.5,355.5 7x7) r3.5 #1B1D21",
       "fill-round (680.5,355.5 7x7) r3.5 #1B1D21",
       "line 693,350 693,368 #1B1D21 w1.5"},
      {"scaled", kScaled, u"abc", 3,
       "fill-round (365.375,459.875 12.25x12.25) r6.125 #1B1D21",
       "fill-round (407.375,459.875 12.25x12.25) r6.125 #1B1D21",
       "line 428.5,450.25 428.5,481.75 #1B1D21 w2.625"},
  };
  for (const MaskedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Prompt prompt = make_password_prompt(3, "locked.pdf", false);
    prompt.type_text(c.typed);
    const Calls calls = paint(prompt, c.frame);

    ASSERT_EQ(calls.size(), kBeforeInput + c.dots + 4);  // clip, dots, unclip, caret, bottom
    EXPECT_TRUE(calls[4].starts_with("text \"locked.pdf\" ")) << calls[4];
    const Calls input = input_section(calls);
    EXPECT_TRUE(input.front().starts_with("clip ")) << input.front();
    EXPECT_EQ(input[1], c.first_dot);
    EXPECT_EQ(input[c.dots], c.last_dot);
    for (size_t i = 1; i <= c.dots; ++i) EXPECT_TRUE(input[i].starts_with("fill-round ")) << i;
    EXPECT_EQ(input[c.dots + 1], "unclip");
    EXPECT_EQ(input.back(), c.caret);

    // Title, hint and bottom line are the only texts.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.starts_with("text "); }),
              3);
    EXPECT_FALSE(mentions(calls, prompt.input_utf8()));
  }
}

struct ScrollCase {
  const char* name;
  std::u16string typed;
  Calls expected;  // the input section: clipped text, then the caret
};

// The caret follows the laid-out width, trailing blanks included; an input
// wider than the field is shifted left so its end and the caret stay in view.
TEST(PaintPromptTest, LongInputScrollsToKeepTheCaretVisible) {
  const std::string sixty(60, 'x');  // 420 pixels in a 384-pixel text area
  const ScrollCase cases[] = {
      {"empty", u"", {"line 309,350 309,368 #1B1D21 w1.5"}},
      {"trailing blank",
       u"ab ",
       {"clip (308,339 384x40)", "text \"ab \" (308,339 384x40) body #1B1D21 leading", "unclip",
        "line 330,350 330,368 #1B1D21 w1.5"}},
      // Measured as drawn: nine UTF-8 bytes at 7 pixels.
      {"Hangul",
       u"가나다",
       {"clip (308,339 384x40)", "text \"가나다\" (308,339 384x40) body #1B1D21 leading",
        "unclip", "line 372,350 372,368 #1B1D21 w1.5"}},
      {"wider than the field",
       std::u16string(60, u'x'),
       {"clip (308,339 384x40)", "text \"" + sixty + "\" (272,339 420x40) body #1B1D21 leading",
        "unclip", "line 693,350 693,368 #1B1D21 w1.5"}},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    Prompt prompt = make_note_prompt(1, 0, {});
    prompt.type_text(c.typed);
    EXPECT_EQ(input_section(paint(prompt, kDesk)), c.expected);
  }

  // However long the input, the caret stays inside the field (294 + 412).
  Prompt prompt = make_note_prompt(1, 0, {});
  prompt.paste(std::u16string(5000, u'w'));
  const Calls input = input_section(paint(prompt, kDesk));
  ASSERT_EQ(input.size(), 4u);
  EXPECT_EQ(input[1], "text \"" + std::string(5000, 'w') +
                          "\" (-34308,339 35000x40) body #1B1D21 leading");
  EXPECT_EQ(input[3], "line 693,350 693,368 #1B1D21 w1.5");
}

struct ErrorCase {
  const char* name;
  Prompt prompt;
  std::string field_border, bottom_line;
};

Prompt refused_extract() {
  Prompt p = make_extract_prompt(1, 6);
  p.backspace();
  p.type_text(u"0");
  const PromptOutcome outcome = submit_prompt(p, PromptDocument{10, "/d/report.pdf"});
  EXPECT_TRUE(std::holds_alternative<PromptRefused>(outcome));
  return p;
}

Prompt retyped_after_refusal() {
  Prompt p = refused_extract();
  p.type_text(u"1");
  return p;
}

// The key help is replaced by the error, in the text colour, and the field's
// border turns accent; neither is left over once typing clears the error.
TEST(PaintPromptTest, ErrorLineOnlyWithAnError) {
  const std::string plain_border = "fill-round (293,338 414x42) r7 #D5D8DE";
  const std::string accent_border = "fill-round (293,338 414x42) r7 #E5484D";
  const std::string key_help =
      "text \"Enter to continue · Esc to cancel\" (294,393 412x24) body #6B7078 leading";
  const ErrorCase cases[] = {
      {"fresh", make_extract_prompt(1, 6), plain_border, key_help},
      {"refused", refused_extract(), accent_border,
       "text \"Check the page range (e.g. 1-3, 5)\" (294,393 412x24) body #1B1D21 leading"},
      {"typed after refusal", retyped_after_refusal(), plain_border, key_help},
      {"wrong password", make_password_prompt(3, "locked.pdf", true), accent_border,
       "text \"That password is not correct. Try again.\" (294,393 412x24) body #1B1D21 "
       "leading"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Calls calls = paint(c.prompt, kDesk);
    ASSERT_GT(calls.size(), kBeforeInput);
    EXPECT_EQ(calls[kFieldBorder], c.field_border);
    EXPECT_EQ(calls.back(), c.bottom_line);
    const bool has_error = c.prompt.error.has_value();
    EXPECT_EQ(mentions(calls, "Enter to continue"), !has_error);
    EXPECT_EQ(mentions(calls, "#E5484D"), has_error);
  }
}

// Every role comes from the palette passed in; only the dimming is fixed.
TEST(PaintPromptTest, DarkPaletteColours) {
  const Calls expected = {
      "fill (0,0 1000x700) #000000@0.35",
      "fill-round (269,254 462x192) r13 #3A3C42",
      "fill-round (270,255 460x190) r12 #34363B",
      "text \"Extract pages\" (294,273 412x30) title #ECEDEF leading",
      "text \"Pages to put in a new document (e.g. 1-3, 5)\" (294,307 412x22) body #9A9EA6 "
      "leading",
      "fill-round (293,338 414x42) r7 #F2686C",
      "fill-round (294,339 412x40) r6 #26272B",
      "clip (308,339 384x40)",
      "text \"0\" (308,339 384x40) body #ECEDEF leading",
      "unclip",
      "line 316,350 316,368 #ECEDEF w1.5",
      "text \"Check the page range (e.g. 1-3, 5)\" (294,393 412x24) body #ECEDEF leading",
  };
  EXPECT_EQ(paint(refused_extract(), kDesk, kDarkPalette), expected);

  // Masked dots and a plain field border take the dark roles as well.
  Prompt secret = make_password_prompt(3, "locked.pdf", false);
  secret.type_text(u"pw");
  const Calls calls = paint(secret, kDesk, kDarkPalette);
  EXPECT_EQ(calls[kFieldBorder], "fill-round (293,338 414x42) r7 #3A3C42");
  EXPECT_EQ(input_section(calls),
            (Calls{"clip (308,339 384x40)", "fill-round (308.5,355.5 7x7) r3.5 #ECEDEF",
                   "fill-round (320.5,355.5 7x7) r3.5 #ECEDEF", "unclip",
                   "line 333,350 333,368 #ECEDEF w1.5"}));
  EXPECT_EQ(calls.back(),
            "text \"Enter to continue · Esc to cancel\" (294,393 412x24) body #9A9EA6 leading");
}

}  // namespace
}  // namespace brisvel
