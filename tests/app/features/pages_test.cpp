// Page organisation from the window: which tabs a merge takes, the page-size
// and crop pop-ups, the crop tool among the other tools, permission refusals.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/paint.h"
#include "app/features/pages/page_prompts.h"
#include "app/features/pages/pages_feature.h"
#include "fake_host.h"
#include "gfx/recording_canvas.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

// Returns the string tr picks from the Korean and English pair as an owned std::string, so
// expected file names can be built by concatenation and compared in whichever language the build
// uses.
std::string text(std::string_view korean, std::string_view english) {
  return std::string(tr(korean, english));
}

// Pairs the gtest fixture with AppHarness, which supplies the app and its fake host. The
// constructor sets a 1000 × 800 client at scale 1, so the page points given to on_page and the
// painted frame are the same in every test.
struct PagesFixture : ::testing::Test, testing::AppHarness {
  PagesFixture() { app.set_client(1000, 800, 1); }
  // Wraps the expected message in an optional so it compares directly with app.toast(), which is
  // empty when no toast is showing.
  std::optional<std::string> toast_of(std::string_view korean, std::string_view english) {
    return text(korean, english);
  }
  // The one merge the command started after the dialog offered `offered`.
  AssemblePages merge_job(const std::string& offered) {
    // Uses EXPECT rather than ASSERT because the helper returns a value, and guards the index so
    // that a missing dialog is reported instead of crashing.
    EXPECT_EQ(host.output_dialogs.size(), 1u);
    if (!host.output_dialogs.empty()) {
      EXPECT_EQ(host.output_dialogs[0].file_name, offered);
    }
    // The single RunTool must carry an AssemblePages job. get_if gives null for any other job
    // kind, and then an empty AssemblePages is returned so the caller's comparisons fail visibly.
    const auto runs = requests_of<RunTool>();
    EXPECT_EQ(runs.size(), 1u);
    const auto* job = runs.empty() ? nullptr : std::get_if<AssemblePages>(&runs[0].job);
    return job ? *job : AssemblePages{};
  }
};

// Four tabs end up in four states: Ready, waiting for a password, failed to open, and still
// opening. The merge must count and send only the Ready ones.
TEST_F(PagesFixture, MergeAllOpenDocumentsSendsOnlyReadyTabs) {
  open_ready("/d/first.pdf", 3);
  app.open_file("/d/locked.pdf");  // asks for its password
  // The last field is true here and false for the broken file below. It tells the app whether the
  // failure wants a password, which matches the comment above.
  deliver(OpenFailed{"PDFium error 4", app.tabs().back()->doc_id, true});
  app.open_file("/d/broken.pdf");
  deliver(OpenFailed{"PDFium error 3", app.tabs().back()->doc_id, false});
  app.open_file("/d/slow.pdf");  // still opening
  // Taken now, while the first tab is still index 0, so it can be compared with the merge items
  // later.
  const DocId first = app.tabs()[0]->doc_id;
  app.activate_tab(0);  // the command needs a Ready tab in front
  // Takes the requests sent so far, so later checks see only what the commands below send.
  pushed();

  // One Ready tab among four is not enough to merge.
  app.run_command(command::kMergeOpen);
  // With one Ready tab the command stops at this toast, before any output dialog opens.
  EXPECT_EQ(app.toast(), toast_of("문서를 두 개 이상 열어야 합칠 수 있습니다",
                                  "Open at least two documents to merge them"));
  EXPECT_TRUE(host.output_dialogs.empty());

  // A second Ready tab makes two, which is enough to merge.
  open_ready("/d/second.pdf", 2);
  const DocId second = app.tabs().back()->doc_id;
  pushed();
  // Scripts the fake host's reply to the next output dialog.
  host.output_answers = {fs::path("/out/merged.pdf")};
  app.run_command(command::kMergeOpen);
  // The offered name is the first Ready tab's stem with the translated "merged" in parentheses,
  // for example "first (merged).pdf" in English. Only the two Ready documents are sent, in tab
  // order, and each has its second field left empty.
  const AssemblePages job = merge_job("first (" + text("합침", "merged") + ").pdf");
  EXPECT_EQ(job.items, (std::vector<AssembleItem>{{FromDocument{first}, {}},
                                                  {FromDocument{second}, {}}}));
  EXPECT_EQ(job.output, "/out/merged.pdf");
}

// The files come from the open dialog, so no tab is needed. They are sent in the order the dialog
// returned them (zeta before alpha), not sorted.
TEST_F(PagesFixture, MergeFilesKeepsTheDialogOrderWithoutATab) {
  // A single chosen file is refused with a toast, and no output dialog opens.
  host.open_answers = {{fs::path("/d/one.pdf")}};
  app.run_command(command::kMergeFiles);
  EXPECT_EQ(app.toast(), toast_of("PDF 를 두 개 이상 골라 주세요", "Choose at least two PDFs"));
  EXPECT_TRUE(host.output_dialogs.empty());

  // The offered name follows the first file in dialog order, so it is "zeta (merged).pdf" in
  // English.
  host.open_answers = {{fs::path("/d/zeta.pdf"), fs::path("/d/alpha.pdf")}};
  host.output_answers = {fs::path("/out/both.pdf")};
  app.run_command(command::kMergeFiles);
  EXPECT_EQ(merge_job("zeta (" + text("합침", "merged") + ").pdf").items,
            (std::vector<AssembleItem>{{FromFile{"/d/zeta.pdf"}, {}}, {FromFile{"/d/alpha.pdf"}, {}}}));
}

TEST_F(PagesFixture, ARestrictedDocumentIsToldNotPrompted) {
  // Everything but modify (8) and assemble (0x400).
  open_ready("/d/a.pdf", 3, 0xFFFFFFFF & ~0x408u);
  const auto restricted = toast_of("이 문서는 암호로 이 작업이 제한되어 있습니다",
                                   "This document is restricted from this action by a password");
  // Each page command is refused with the same toast and opens no prompt.
  for (CommandId id : {command::kExtract, command::kDelete, command::kRotateRight, command::kSplit,
                       command::kInsertPdf, command::kPageSize, command::kCrop}) {
    app.run_command(id);
    EXPECT_EQ(app.toast(), restricted) << id;
    EXPECT_FALSE(app.prompt()) << id;
  }
  // The refusals also skip the page-size and crop pop-ups, and the crop tool is never taken up.
  EXPECT_TRUE(host.menus.empty());
  EXPECT_EQ(app.command_context().tool_command, 0u);
  // Assembling alone allows it.
  app.tabs()[0]->permissions = 0x400;
  app.run_command(command::kExtract);
  EXPECT_TRUE(app.prompt());
}

// Two of the three pages are wider than tall. The A4 entry in the menu is labelled landscape, and
// the job gets the long side as its width.
TEST_F(PagesFixture, PageSizeOffersTurnedPresetsForAWideDocument) {
  app.open_file("/d/slides.pdf");
  deliver(DocumentOpened{{{800, 600}, {800, 600}, {600, 800}}, app.tabs().back()->doc_id,
                         0xFFFFFFFF, false});
  // Answer 1 picks the first menu item, A4, which also gives the "(A4)" file name offered below.
  host.menu_answers = {CommandId(1)};
  host.output_answers = {fs::path("/out/slides (A4).pdf")};
  app.run_command(command::kPageSize);
  ASSERT_EQ(host.menus.size(), 1u);
  ASSERT_EQ(host.menus[0].items.size(), 6u);
  EXPECT_EQ(host.menus[0].items[0].label, "A4  (297 × 210 mm" + text(", 가로", ", landscape") + ")");
  ASSERT_EQ(host.output_dialogs.size(), 1u);
  EXPECT_EQ(host.output_dialogs[0].file_name, "slides (A4).pdf");
  const auto runs = requests_of<RunTool>();
  ASSERT_EQ(runs.size(), 1u);
  const auto& job = std::get<ResizePages>(runs[0].job);
  // A4 in PDF points, 297 mm × 210 mm at 72 points per inch, so the width is the long side.
  EXPECT_FLOAT_EQ(job.width, 841.89f);
  EXPECT_FLOAT_EQ(job.height, 595.28f);

  // A dismissed menu ends the command, so no second output dialog opens.
  host.menu_answers = {std::nullopt};  // dismissed: nothing more
  app.run_command(command::kPageSize);
  EXPECT_EQ(host.output_dialogs.size(), 1u);
}

TEST_F(PagesFixture, CropDragAsksWhichPagesAndSendsTheRectangle) {
  open_ready("/d/a.pdf", 3);
  pushed();
  app.run_command(command::kCrop);
  EXPECT_EQ(app.command_context().tool_command, command::kCrop);
  // A slip of a few points is no crop and asks nothing; the tool stays.
  drag({on_page(100, 100), on_page(105, 150)});
  EXPECT_TRUE(host.menus.empty());
  EXPECT_TRUE(app.feature<PagesFeature>()->crop_tool());

  // Answer 2 is the second item, which crops every page the same way.
  host.menu_answers = {CommandId(2)};
  // Dragging from (200, 300) to (120, 150) gives the same rectangle as a drag down-right: x 120, y
  // 150, w 80, h 150 in page points, checked to within 1.
  drag({on_page(200, 300), on_page(120, 150)});  // dragged up-left
  ASSERT_EQ(host.menus.size(), 1u);
  EXPECT_EQ(host.menus[0].items[1].label,
            text("모든 쪽을 같은 자리로 자르기", "Crop every page the same way"));
  const auto crops = requests_of<CropPages>();
  ASSERT_EQ(crops.size(), 1u);
  EXPECT_TRUE(crops[0].all_pages);
  // The page index is that of the page dragged on, page 0, even though every page is cropped.
  EXPECT_EQ(crops[0].page, 0u);
  EXPECT_NEAR(crops[0].rect.x, 120, 1);
  EXPECT_NEAR(crops[0].rect.y, 150, 1);
  EXPECT_NEAR(crops[0].rect.w, 80, 1);
  EXPECT_NEAR(crops[0].rect.h, 150, 1);
  // The crop tool ends after one rectangle.
  EXPECT_FALSE(app.feature<PagesFeature>()->crop_tool());
  EXPECT_EQ(app.command_context().tool_command, 0u);

  // The crop tool is taken again for a full-size drag, but the dismissed pop-up sends nothing.
  host.menu_answers = {std::nullopt};  // the pop-up dismissed: nothing is cropped
  app.run_command(command::kCrop);
  drag({on_page(100, 100), on_page(200, 200)});
  EXPECT_TRUE(requests_of<CropPages>().empty());
}

// While the crop drag runs, what would be cut away is dimmed; Esc drops it
// without asking anything.
TEST_F(PagesFixture, TheCropIsPreviewedAndEscDropsIt) {
  open_ready("/d/a.pdf", 3);
  app.run_command(command::kCrop);
  const PointD a = on_page(100, 100), b = on_page(300, 250);
  // Pressing and moving without releasing leaves the drag in progress, which is the only time the
  // preview is drawn.
  app.pointer_pressed(a.x, a.y);
  app.pointer_moved(b.x, b.y);
  RecordingCanvas canvas;
  // RecordingCanvas records each drawing call as a string, and the checks below search those
  // strings.
  paint_frame(app, canvas, FrameSize{1000, 800, 1});
  // Counts the recorded calls that contain the given text anywhere.
  const auto count = [&](const std::string& part) {
    return std::count_if(canvas.calls.begin(), canvas.calls.end(),
                         [&](const std::string& c) { return c.find(part) != std::string::npos; });
  };
  // The shaded area is four separate fills around the rectangle, not one fill with a hole in it.
  EXPECT_EQ(count("#000000@0.35"), 4);  // above, below, left and right of it
  EXPECT_EQ(count("#E53935 w1.5"), 1);

  // Esc comes before the release, so the release that follows must open no pop-up and send no
  // crop.
  app.key_pressed(KeyInput{key::kEscape, 0, false, 0, {}});
  app.pointer_released(b.x, b.y);
  EXPECT_TRUE(host.menus.empty());
  EXPECT_TRUE(requests_of<CropPages>().empty());
  EXPECT_FALSE(app.feature<PagesFeature>()->crop_tool());
}

TEST_F(PagesFixture, OneToolInHandAtATime) {
  open_ready("/d/a.pdf", 3);
  // The pen is taken up first; taking the crop tool must put the pen down.
  app.run_command(command::kPen);
  app.run_command(command::kCrop);
  EXPECT_EQ(app.command_context().tool_command, command::kCrop);
  // A drag now crops: the pen was put down.
  host.menu_answers = {CommandId(1)};
  drag({on_page(100, 100), on_page(200, 200)});
  // A drag with both tools taken has cropped and has not drawn with the pen.
  EXPECT_EQ(requests_of<AddAnnotation>().size(), 0u);

  // The swap works the other way too: the rectangle tool replaces the crop tool.
  app.run_command(command::kCrop);
  app.run_command(command::kRectangle);
  EXPECT_FALSE(app.feature<PagesFeature>()->crop_tool());
  EXPECT_EQ(app.command_context().tool_command, command::kRectangle);

  app.run_command(command::kCrop);
  // Esc with the crop tool in hand and no drag under way drops the tool entirely, so no tool is
  // active afterwards.
  app.key_pressed(KeyInput{key::kEscape, 0, false, 0, {}});
  EXPECT_EQ(app.command_context().tool_command, 0u);
  EXPECT_FALSE(app.ui_modes().tool_active);
}

TEST_F(PagesFixture, InsertAsksForTheFileThenThePosition) {
  open_ready("/d/a.pdf", 3);
  // No open answer is scripted, so the file dialog gives nothing and no position prompt follows.
  app.run_command(command::kInsertPdf);  // dialog cancelled
  EXPECT_FALSE(app.prompt());
  // Once a file is chosen, the prompt that follows holds that file while it asks for the position.
  host.open_answers = {{fs::path("/d/extra.pdf")}};
  app.run_command(command::kInsertPdf);
  ASSERT_TRUE(app.prompt());
  const auto* insert = app.prompt()->kind_as<InsertPrompt>();
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->file, "/d/extra.pdf");
}

}  // namespace
}  // namespace brisvel
