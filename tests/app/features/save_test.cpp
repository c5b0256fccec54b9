// Saving a copy: "Save as", its output dialog, and how App's tool-job route
// applies the result (the copy replaces the tab unless the tab changed meanwhile).
#include <gtest/gtest.h>

#include "app/app.h"
#include "fake_host.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using testing::chord;

struct SaveFixture : ::testing::Test, testing::AppHarness {
  SaveFixture() { app.set_client(1000, 800, 1); }
};

TEST_F(SaveFixture, SaveAsReplacesTheTabAtTheSamePage) {
  open_ready("/d/report.pdf", 20);
  app.go_to_page(7);
  host.output_answers = {std::filesystem::path("/out/report (edited).pdf")};
  app.key_pressed(chord('S', modifier::kControl));
  ASSERT_EQ(host.output_dialogs.size(), 1u);
  EXPECT_EQ(host.output_dialogs[0].file_name,
            "report (" + std::string(tr("수정", "edited")) + ").pdf");
  auto requests = pushed();
  ASSERT_EQ(requests.size(), 2u);
  const auto& run = std::get<RunTool>(requests[1]);
  EXPECT_EQ(std::get<SaveAs>(run.job).path, "/out/report (edited).pdf");
  EXPECT_EQ(app.toast(), std::optional<std::string>(std::string(tr("작업 중…", "Working…"))));

  deliver(ToolFinished{run.job_id, std::vector<std::filesystem::path>{"/out/report (edited).pdf"}});
  ASSERT_EQ(app.tabs().size(), 1u);
  EXPECT_EQ(app.tabs()[0]->path, "/out/report (edited).pdf");
  EXPECT_EQ(app.tabs()[0]->pending_page, std::optional<uint32_t>(7));
  EXPECT_EQ(app.toast(),
            std::optional<std::string>(std::string(tr("저장했습니다", "Saved")) + ": report (edited).pdf"));
  deliver(ToolFinished{run.job_id, Message("late duplicate")});  // unknown now: dropped
  EXPECT_NE(app.toast(), std::optional<std::string>("late duplicate"));
}

// The copy of an encrypted document opens with the password its source was
// opened with (the last one tried, which the engine took), so it is not asked
// again; a document opened without one passes none on.
TEST_F(SaveFixture, ACopyOpensWithThePasswordItsDocumentWasOpenedWith) {
  struct Case {
    const char* name;
    std::vector<std::u16string> typed;  // into the password prompt, before the document opened
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases{
      {"not encrypted", {}, std::nullopt},
      {"right at once", {u"secret"}, "secret"},
      {"wrong, then right", {u"wrong", u"s3cret ünïcode"}, "s3cret ünïcode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::AppHarness f;
    f.app.set_client(1000, 800, 1);
    f.app.open_file("/d/locked.pdf");
    const DocId doc = f.app.tabs()[0]->doc_id;
    for (const std::u16string& password : c.typed) {
      f.deliver(OpenFailed{"PDFium error 4", doc, true});
      ASSERT_TRUE(f.app.prompt());
      f.app.text_typed(password);
      f.app.key_pressed(chord(key::kReturn));
    }
    f.deliver(DocumentOpened{std::vector<PageSize>(3, PageSize{600, 800}), doc, 0xFFFFFFFF, false});
    f.pushed();
    f.host.output_answers = {std::filesystem::path("/out/locked (edited).pdf")};
    f.app.run_command(command::kSaveAs);
    const auto run = std::get<RunTool>(f.pushed().at(0));
    f.deliver(ToolFinished{run.job_id, std::vector<std::filesystem::path>{"/out/locked (edited).pdf"}});

    const auto opens = f.requests_of<OpenDocument>();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].path, "/out/locked (edited).pdf");
    EXPECT_EQ(opens[0].password, c.expected);
    ASSERT_EQ(f.app.tabs().size(), 1u);
    EXPECT_EQ(f.app.tabs()[0]->path, "/out/locked (edited).pdf");
    // The copy keeps it in turn, for a copy of the copy.
    EXPECT_EQ(f.app.tabs()[0]->password, c.expected);
    EXPECT_FALSE(f.app.prompt());
  }
}

TEST_F(SaveFixture, ATabEditedDuringTheSaveKeepsItsEdits) {
  open_ready("/d/a.pdf");
  host.output_answers = {std::filesystem::path("/out/a (edited).pdf")};
  app.run_command(command::kSaveAs);
  const auto run = std::get<RunTool>(pushed()[1]);
  deliver(DocumentChanged{1, true, 1, std::nullopt, 2});
  deliver(ToolFinished{run.job_id, std::vector<std::filesystem::path>{"/out/a (edited).pdf"}});
  ASSERT_EQ(app.tabs().size(), 2u);
  EXPECT_EQ(app.tabs()[0]->path, "/d/a.pdf");
  EXPECT_TRUE(app.tabs()[0]->changed);
  EXPECT_EQ(app.tabs()[1]->path, "/out/a (edited).pdf");
}

TEST_F(SaveFixture, CancelledSaveDialogStartsNothing) {
  open_ready("/d/a.pdf");
  host.output_answers = {std::nullopt};
  app.run_command(command::kSaveAs);
  EXPECT_EQ(pushed().size(), 1u);  // only the open
  EXPECT_FALSE(app.toast());
}

}  // namespace
}  // namespace brisvel
