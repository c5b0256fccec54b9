// What brisvel-snapshot prints with --print-state and which command a "cmd:ID"
// action names: scripts read these, so names and forms stay as they are.
#include <gtest/gtest.h>

#include "app/app.h"
#include "fake_host.h"
#include "snapshot_state.h"
#include "text/find_state.h"

namespace brisvel {
namespace {

// The leading newline lets the first line match, and the trailing one, which every report line
// carries, makes only whole lines count, so "pages: 12" never matches "pages: 120".
bool has_line(const std::string& report, const std::string& line) {
  return ("\n" + report).find("\n" + line + "\n") != std::string::npos;
}

TEST(SnapshotState, PrintsThePageCountAndTheFindCounterAsPainted) {
  testing::AppHarness f;
  f.app.set_client(1000, 800, 1);
  // With no tab the report is exactly these lines in this order, with empty values rather than
  // missing keys.
  EXPECT_EQ(snapshot_state(f.app),
            "tab_count: 0\nactive_tab: \nstart: 0\npanes: 0\npresentation: off\nfullscreen: "
            "off\ntoast: \nprompt: \n");

  f.open_ready("/d/a.pdf", 12);
  // go_to_page takes a zero-based index; the report shows the page one-based, so 4 prints as 5.
  f.app.go_to_page(4);
  std::string report = snapshot_state(f.app);
  for (const char* line : {"tab_count: 1", "active_tab: a.pdf", "pages: 12", "current_page: 5",
                           "view_mode: continuous", "prompt: "})
    EXPECT_TRUE(has_line(report, line)) << line << " in\n" << report;
  EXPECT_EQ(report.find("find:"), std::string::npos) << "no find line while the bar is closed";

  f.app.run_command(command::kFind);
  f.app.text_typed(u"pdf");
  // The hits carry the generation of the last StartFind request, so they belong to the search the
  // bar started.
  const auto started = f.requests_of<StartFind>().back();
  f.deliver(FindHits{started.generation, 1, 2, {FindHit{RectF{1, 1, 5, 5}}, FindHit{RectF{9, 1, 5, 5}}}});
  f.deliver(FindFinished{started.generation, 1});
  report = snapshot_state(f.app);
  // The counter reads current hit over total, as the find bar paints it.
  EXPECT_TRUE(has_line(report, "find: 1 / 2")) << report;

  // A tab still opening has no pages yet, and no view to report.
  f.app.open_file("/d/b.pdf");
  report = snapshot_state(f.app);
  // The tab still opening is now the active one, so its page count is 0.
  EXPECT_TRUE(has_line(report, "pages: 0")) << report;
  EXPECT_EQ(report.find("current_page:"), std::string::npos);
}

TEST(SnapshotState, TheFocusedFieldOfTheActiveTabShowsWithItsValue) {
  testing::AppHarness f;
  f.app.set_client(1000, 800, 1);
  f.open_ready("/d/form.pdf", 2);
  const DocId doc = f.app.tabs().back()->doc_id;
  EXPECT_EQ(snapshot_state(f.app).find("field:"), std::string::npos);
  f.deliver(FormFocus{doc, true, "address.city", "서울"});
  // The line shows the field's full name and its value, with UTF-8 text as it stands.
  EXPECT_TRUE(has_line(snapshot_state(f.app), "field: address.city=서울"));
  // Focus leaving the field removes the line entirely.
  f.deliver(FormFocus{doc, false});
  EXPECT_EQ(snapshot_state(f.app).find("field:"), std::string::npos);
}

TEST(SnapshotState, RotationFollowsTheEnginesLatestPageMetrics) {
  testing::AppHarness f;
  f.app.set_client(1000, 800, 1);
  f.app.open_file("/d/a.pdf");
  const DocId doc = f.app.tabs().back()->doc_id;
  EXPECT_EQ(snapshot_state(f.app).find("rotation:"), std::string::npos) << "nothing while opening";
  const std::vector<PageSize> sizes{{600, 800}, {800, 600}, {600, 800}};
  // The last list gives quarter turns per page, printed as degrees: 0, 1 and 3 become 0, 90 and
  // 270.
  f.deliver(DocumentOpened{sizes, doc, 0xFFFFFFFF, false, {0, 1, 3}});
  EXPECT_TRUE(has_line(snapshot_state(f.app), "rotation: 0,90,270")) << snapshot_state(f.app);
  // A page moved to the end takes its rotation along.
  f.deliver(DocumentChanged{doc, true, 0, std::vector<PageSize>{sizes[1], sizes[2], sizes[0]},
                            std::nullopt, {1, 3, 0}});
  // The new order lists each page's old index, so rotations follow the pages they belong to.
  EXPECT_TRUE(has_line(snapshot_state(f.app), "rotation: 90,270,0")) << snapshot_state(f.app);
  // A change of one page leaves the metrics as they were.
  f.deliver(DocumentChanged{doc, true, 1, std::nullopt, 2u});
  EXPECT_TRUE(has_line(snapshot_state(f.app), "rotation: 90,270,0")) << snapshot_state(f.app);
}

TEST(SnapshotState, WaitsForRotationsReportedAfterTheOpen) {
  testing::AppHarness f;
  f.app.set_client(1000, 800, 1);
  f.app.open_file("/d/a.pdf");
  const DocId doc = f.app.tabs().back()->doc_id;
  const std::vector<PageSize> sizes{{600, 800}, {800, 600}};
  // Opened with no rotation list, the app keeps waiting until the engine reports one.
  f.deliver(DocumentOpened{sizes, doc, 0xFFFFFFFF, false, {}});
  EXPECT_TRUE(f.app.waiting_for_engine()) << "a script would read rotations not yet known";
  f.deliver(PageSizesChanged{{}, 0, doc, std::vector<uint8_t>{0, 1}});
  EXPECT_FALSE(f.app.waiting_for_engine());
  EXPECT_TRUE(has_line(snapshot_state(f.app), "rotation: 0,90")) << snapshot_state(f.app);
  // The sizes in that report are empty, and the view keeps the two it already had.
  EXPECT_EQ(f.app.active_tab()->view.page_sizes.size(), 2u) << "a report without sizes keeps them";
}

TEST(SnapshotState, CommandActionsNameACommandByItsNumber) {
  struct Case {
    const char* action;
    std::optional<CommandId> expected;
  };
  // Only "cmd:" followed by plain decimal digits from 1 to kLastCommand names a command; zero,
  // numbers past the last, empty numbers, trailing letters, signs, blanks and other prefixes give
  // nothing.
  const std::vector<Case> cases{
      {"cmd:3", command::kFind},
      {"cmd:20", command::kAbout},
      {"cmd:72", kLastCommand},
      {"cmd:0", std::nullopt},
      {"cmd:73", std::nullopt},
      {"cmd:", std::nullopt},
      {"cmd:3x", std::nullopt},
      {"cmd:-3", std::nullopt},
      {"cmd: 3", std::nullopt},
      {"key:3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(command_of_action(c.action), c.expected) << c.action;
}

}  // namespace
}  // namespace brisvel
