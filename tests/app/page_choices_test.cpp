// The page tools without a prompt, as plain data: merge jobs, page-size
// labels and jobs.
#include "app/features/pages/page_choices.h"

#include <gtest/gtest.h>

#include "i18n/tr.h"

namespace brisvel {
namespace {

// Expected strings go through the same tr call as the code under test, so they match whichever
// language tr picks.
std::string text(std::string_view korean, std::string_view english) {
  return std::string(tr(korean, english));
}

TEST(PageChoices, PresetLabelsInWholeMillimetres) {
  const auto presets = page_presets();
  ASSERT_EQ(presets.size(), 6u);
  // The landscape suffix is translated too, so it is built the same way.
  const std::string landscape = text(", 가로", ", landscape");
  struct Case {
    size_t preset;
    bool landscape;
    std::string label;
  } cases[] = {
      {0, false, "A4  (210 × 297 mm)"},
      {4, false, "Letter  (216 × 279 mm)"},
      {0, true, "A4  (297 × 210 mm" + landscape + ")"},
      {3, false, "B5 (JIS)  (182 × 257 mm)"},
      {5, true, "Legal  (356 × 216 mm" + landscape + ")"},
  };
  // A label is the name, two spaces, then width × height in whole millimetres. Landscape swaps the
  // two numbers and puts the suffix inside the parentheses.
  for (const Case& c : cases) EXPECT_EQ(preset_label(presets[c.preset], c.landscape), c.label);
}

TEST(PageChoices, LandscapeNeedsMoreThanHalfThePages) {
  const PageSize wide{800, 600}, tall{600, 800}, square{700, 700};
  // A page counts only when it is wider than tall, and it must be more than half of all pages. The
  // empty list, one of two, and wide plus square all stay false.
  EXPECT_FALSE(mostly_landscape(std::vector<PageSize>{}));
  EXPECT_FALSE(mostly_landscape(std::vector<PageSize>{wide, tall}));
  EXPECT_TRUE(mostly_landscape(std::vector<PageSize>{wide, wide, tall}));
  EXPECT_FALSE(mostly_landscape(std::vector<PageSize>{wide, square}));
}

TEST(PageChoices, ResizeNamesTheCopyByThePresetsFirstWord) {
  const PromptDocument doc{4, "/d/report.pdf"};
  // Menu commands are 1-based, so command 4 is preset 3 (B5 JIS). Its size is in points: 182 mm ×
  // 72 / 25.4 = 515.91 and 257 mm gives 728.5. The copy's name gets the label's first word before
  // the extension.
  auto b5 = resize_output(3, doc, 4, false);
  ASSERT_TRUE(b5);
  EXPECT_EQ(b5->output.proposed, "/d/report (B5).pdf");
  const auto& job = std::get<ResizePages>(b5->output.job);
  EXPECT_EQ(job.doc, 3u);
  EXPECT_FLOAT_EQ(job.width, 515.91f);
  EXPECT_FLOAT_EQ(job.height, 728.5f);
  // Commands 0 and 7 fall outside the six presets and give no output.
  EXPECT_FALSE(resize_output(3, doc, 0, false));
  EXPECT_FALSE(resize_output(3, doc, 7, false));
  EXPECT_EQ(page_size_menu(false).items.size(), 6u);
  EXPECT_EQ(page_size_menu(false).items[5].command, 6u);
}

TEST(PageChoices, MergeTakesReadyTabsThatAllowIt) {
  const std::string too_few = text("문서를 두 개 이상 열어야 합칠 수 있습니다",
                                   "Open at least two documents to merge them");
  // In each tab the third field marks whether it is ready and the fourth is passed as a mask. 8 is
  // accepted and 0x04 is refused.
  struct Case {
    const char* name;
    std::vector<MergeCandidate> tabs;
    std::vector<AssembleItem> items;  // empty: refused with `message`
    std::string message;
  } cases[] = {
      {"two ready",
       {{1, "/d/a.pdf", true, 0xFFFFFFFF}, {2, "/d/b.pdf", true, 0xFFFFFFFF}},
       {{FromDocument{1}, {}}, {FromDocument{2}, {}}},
       ""},
      {"a failed tab between them is left out",
       {{1, "/d/a.pdf", true, 0xFFFFFFFF}, {5, "/d/x.pdf", false, 0}, {2, "/d/b.pdf", true, 8}},
       {{FromDocument{1}, {}}, {FromDocument{2}, {}}},
       ""},
      {"only one ready", {{1, "/d/a.pdf", true, 0xFFFFFFFF}, {5, "/d/x.pdf", false, 0}}, {}, too_few},
      {"one forbids assembling",
       {{1, "/d/a.pdf", true, 0xFFFFFFFF}, {2, "/d/b.pdf", true, 0x04}},
       {},
       text("이 문서는 암호로 이 작업이 제한되어 있습니다",
            "This document is restricted from this action by a password")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolPromptResult result = merge_open_documents(c.tabs);
    if (c.items.empty()) {
      ASSERT_TRUE(std::holds_alternative<PromptRefused>(result));
      EXPECT_EQ(std::get<PromptRefused>(result).message, c.message);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<PromptOutput>(result));
    const PendingOutput& out = std::get<PromptOutput>(result).output;
    EXPECT_EQ(std::get<AssemblePages>(out.job).items, c.items);
    // The merged output belongs to the first ready tab, and its name is that path with the
    // translated word inserted before the extension.
    EXPECT_EQ(out.doc, 1u);
    EXPECT_EQ(out.proposed, "/d/a (" + text("합침", "merged") + ").pdf");
  }
}

}  // namespace
}  // namespace brisvel
