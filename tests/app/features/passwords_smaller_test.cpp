// Making smaller and the password commands from the window's side: the
// permission checks, the prompt typed twice, the names offered and the jobs
// sent, and the size report that follows a finished copy.
#include <gtest/gtest.h>

#include "app/app.h"
#include "fake_host.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using testing::chord;
namespace fs = std::filesystem;

// The toast shared by every refused copy command, wrapped in an optional to match app.toast().
std::optional<std::string> restricted() {
  return std::string(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                        "This document is restricted from this action by a password"));
}

// Uses a 1000 × 800 client at scale 1 and takes the app and fake host from AppHarness.
struct CopyCommandsFixture : ::testing::Test, testing::AppHarness {
  CopyCommandsFixture() { app.set_client(1000, 800, 1); }

  // Gives the RunTool requests sent since the previous look, so each check sees only the latest
  // command's job.
  std::vector<RunTool> tool_runs() { return requests_of<RunTool>(); }
  // Types the text into the open prompt and submits it with Return, the same way a user would.
  void enter(std::u16string_view text) {
    app.text_typed(text);
    app.key_pressed(chord(key::kReturn));
  }
};

TEST_F(CopyCommandsFixture, MakeSmallerOffersTheSmallerNameAndReportsTheSizes) {
  open_ready("/d/report.pdf", 3);
  host.output_answers = {fs::path("/d/report (smaller).pdf")};
  app.run_command(command::kMakeSmaller);
  ASSERT_EQ(host.output_dialogs.size(), 1u);
  // The offered name is the document's stem with " (smaller)" added.
  EXPECT_EQ(host.output_dialogs[0].file_name, "report (smaller).pdf");
  auto runs = tool_runs();
  ASSERT_EQ(runs.size(), 1u);
  const auto& job = std::get<MakeSmaller>(runs[0].job);
  EXPECT_EQ(job.doc, app.tabs().back()->doc_id);
  EXPECT_EQ(job.output, "/d/report (smaller).pdf");

  // Finishing the job alone sets no size message. The sizes arrive in a separate Notice, and its
  // text is shown as the toast exactly as sent.
  deliver(ToolFinished{runs[0].job_id, std::vector<fs::path>{job.output}});
  deliver(Notice{"Made smaller: 1.5 MB \u2192 640 KB"});
  EXPECT_EQ(app.toast(), std::optional<std::string>("Made smaller: 1.5 MB \u2192 640 KB"));
}

TEST_F(CopyCommandsFixture, ThePasswordIsTypedTwiceBeforeTheDialog) {
  open_ready("/d/report.pdf", 3);
  host.output_answers = {fs::path("/d/report (protected).pdf")};
  app.run_command(command::kAddPassword);
  ASSERT_TRUE(app.prompt());
  // The password prompt hides what is typed.
  EXPECT_TRUE(app.prompt()->masked);
  // The surrounding spaces are part of the password: the job below receives " 암호 " untrimmed.
  enter(u" 암호 ");
  ASSERT_TRUE(app.prompt()) << "the second entry is asked for";
  // After the first entry the prompt asks again with empty input, and no output dialog opens until
  // the second entry matches.
  EXPECT_TRUE(app.prompt()->input.empty());
  EXPECT_TRUE(host.output_dialogs.empty());
  enter(u" 암호 ");
  EXPECT_FALSE(app.prompt());
  ASSERT_EQ(host.output_dialogs.size(), 1u);
  EXPECT_EQ(host.output_dialogs[0].file_name, "report (protected).pdf");
  auto runs = tool_runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(std::get<AddPassword>(runs[0].job).password, " 암호 ");

  host.output_answers = {fs::path("/d/report (no password).pdf")};
  // Removing a password asks for nothing, so the command goes straight to the output dialog.
  app.run_command(command::kRemovePassword);
  ASSERT_EQ(host.output_dialogs.size(), 2u);
  EXPECT_EQ(host.output_dialogs[1].file_name, "report (no password).pdf");
  runs = tool_runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(std::get<RemovePassword>(runs[0].job).output, "/d/report (no password).pdf");
}

TEST_F(CopyCommandsFixture, ARestrictedDocumentSaysSoAndAsksNothing) {
  // Each case withholds one permission bit and names the command it must block. Remove password is
  // refused when either print or annotate is missing.
  const struct {
    const char* what;
    Permissions permissions;
    CommandId command;
  } cases[] = {
      {"smaller without modify", 0xFFFFFFFF & ~permission::kModify, command::kMakeSmaller},
      {"add without copy", 0xFFFFFFFF & ~permission::kCopy, command::kAddPassword},
      {"remove without print", 0xFFFFFFFF & ~permission::kPrint, command::kRemovePassword},
      {"remove without annotate", 0xFFFFFFFF & ~permission::kAnnotate, command::kRemovePassword},
  };
  for (const auto& c : cases) {
    // Each case opens a further tab with its own permissions, and the command runs on that tab.
    open_ready("/d/locked.pdf", 2, c.permissions);
    app.run_command(c.command);
    EXPECT_FALSE(app.prompt()) << c.what;
    EXPECT_TRUE(host.output_dialogs.empty()) << c.what;
    EXPECT_EQ(app.toast(), restricted()) << c.what;
  }
  // Across all four refusals, not one job was sent.
  EXPECT_TRUE(tool_runs().empty());
}

}  // namespace
}  // namespace brisvel
