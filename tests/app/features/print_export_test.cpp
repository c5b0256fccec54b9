// Printing and export from the window's side: the permission checks, the print
// dialog's answer turned into the job, and the export prompts opened by their
// commands.
#include <gtest/gtest.h>

#include "app/app.h"
#include "fake_host.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using testing::chord;

// Never used: the job only carries it to the engine.
class UnusedTarget final : public PrintTarget {
 public:
  // Provides the PrintTarget overrides needed for a print job; the test only checks that the job
  // carries this same pointer.
  bool begin(const std::string&) override { return false; }
  uint32_t width_px() const override { return 0; }
  uint32_t height_px() const override { return 0; }
  bool new_page() override { return false; }
  bool draw_band(int32_t, int32_t, uint32_t, uint32_t, std::span<const uint8_t>) override {
    return false;
  }
  bool end() override { return false; }
  void abort() override {}
};

struct PrintExportFixture : ::testing::Test, testing::AppHarness {
  PrintExportFixture() { app.set_client(1000, 800, 1); }

  std::vector<RunTool> tool_runs() { return requests_of<RunTool>(); }
};

TEST_F(PrintExportFixture, CtrlPAsksThePrinterAndSendsTheChosenPages) {
  open_ready("/d/report.pdf", 5);
  // The dialog is asked with the current page, 3, and the document's 5 pages.
  app.go_to_page(3);
  auto target = std::make_shared<UnusedTarget>();
  // Ranges are 1-based and inclusive: {5, 5} then {1, 2} become pages 4, 0 and 1, kept in the
  // order they were given.
  PrintChoice choice{PrintChoice::Pages::Ranges, {{5, 5}, {1, 2}}};
  host.print_answers = {PrintAnswer{choice, target}};
  app.key_pressed(chord('P', modifier::kControl));
  ASSERT_EQ(host.print_dialogs.size(), 1u);
  EXPECT_EQ(host.print_dialogs[0].page_count, 5u);
  EXPECT_EQ(host.print_dialogs[0].current_page, 3u);
  auto runs = tool_runs();
  ASSERT_EQ(runs.size(), 1u);
  const auto& job = std::get<PrintDocument>(runs[0].job);
  EXPECT_EQ(job.pages, (std::vector<uint32_t>{4, 0, 1}));
  EXPECT_EQ(job.path, "/d/report.pdf");
  EXPECT_EQ(job.target, target);

  // A finished print job with no output files shows the "sent to the printer" toast.
  deliver(ToolFinished{runs[0].job_id, std::vector<std::filesystem::path>{}});
  EXPECT_EQ(app.toast(),
            std::optional<std::string>(std::string(tr("인쇄를 보냈습니다", "Sent to the printer"))));
}

TEST_F(PrintExportFixture, ACancelledDialogSendsNothing) {
  open_ready("/d/report.pdf", 5);
  // No print answer is scripted, so the dialog opens but returns nothing and no job is sent.
  app.run_command(command::kPrint);
  EXPECT_EQ(host.print_dialogs.size(), 1u);
  EXPECT_TRUE(tool_runs().empty());
}

TEST_F(PrintExportFixture, ARestrictedDocumentSaysSoAndOpensNoDialog) {
  // Without the print bit, a print-specific message replaces the dialog.
  open_ready("/d/locked.pdf", 5, 0xFFFFFFFF & ~permission::kPrint);
  app.run_command(command::kPrint);
  EXPECT_TRUE(host.print_dialogs.empty());
  EXPECT_EQ(app.toast(), std::optional<std::string>(std::string(
                             tr("이 문서는 암호로 인쇄가 제한되어 있습니다",
                                "Printing this document is restricted by a password"))));
  EXPECT_TRUE(tool_runs().empty());
}

TEST_F(PrintExportFixture, ExportCommandsOpenTheirPromptsWhenCopyingIsAllowed) {
  open_ready("/d/report.pdf", 5);
  // All three exports open the same page prompt. Esc closes each one before the next command runs.
  for (CommandId id : {command::kSaveJpg, command::kSavePng, command::kSaveText}) {
    SCOPED_TRACE(id);
    app.run_command(id);
    ASSERT_TRUE(app.prompt());
    EXPECT_EQ(app.prompt()->hint, tr("저장할 쪽 (예: 1-3, 5). 비워 두면 전체",
                                     "Pages to save (e.g. 1-3, 5). Leave empty for all"));
    app.key_pressed(chord(key::kEscape));
  }

  // Without the copy bit, export is refused with the general restricted message and opens no
  // prompt.
  open_ready("/d/locked.pdf", 5, 0xFFFFFFFF & ~permission::kCopy);
  app.run_command(command::kSavePng);
  EXPECT_FALSE(app.prompt());
  EXPECT_EQ(app.toast(), std::optional<std::string>(std::string(
                             tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                                "This document is restricted from this action by a password"))));
}

TEST_F(PrintExportFixture, AnAcceptedImagePromptAsksForAFolderAndSendsTheJob) {
  open_ready("/d/report.pdf", 12);
  host.output_answers = {std::filesystem::path("/out")};
  app.run_command(command::kSaveJpg);
  ASSERT_TRUE(app.prompt());
  // "3, 1" becomes pages 2 and 0: converted to zero-based indexes and kept in the typed order.
  app.text_typed(u"3, 1");
  app.key_pressed(chord(key::kReturn));
  ASSERT_EQ(host.output_dialogs.size(), 1u);
  // Image export asks for a folder, not a file, and names the images after the document's stem.
  EXPECT_TRUE(host.output_dialogs[0].folder);
  auto runs = tool_runs();
  ASSERT_EQ(runs.size(), 1u);
  const auto& job = std::get<ExportImages>(runs[0].job);
  EXPECT_EQ(job.pages, (std::vector<uint32_t>{2, 0}));
  EXPECT_EQ(job.folder, "/out");
  EXPECT_EQ(job.stem, "report");
  EXPECT_EQ(job.dpi, 150u);
  EXPECT_TRUE(job.jpeg);
}

}  // namespace
}  // namespace brisvel
