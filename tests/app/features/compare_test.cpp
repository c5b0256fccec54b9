// Comparing two documents from the window's side: the request, the marks and
// what clears them, stepping through the marked pages.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/features/compare/compare_feature.h"
#include "app/features/compare/difference_steps.h"
#include "app/features/side_by_side/side_by_side_feature.h"
#include "fake_host.h"

namespace brisvel {
namespace {

// Each case is the current page, then the page F7 and Shift+F7 reach. Next is the first marked
// page after the current one and previous is the last before it, wrapping at either end. An
// unmarked page between marks, like 7, goes to 9 and 5. Page 11, past every mark, wraps to 2 and
// 9.
TEST(DifferenceSteps, NextAndPreviousWrapAround) {
  const PageMarks marks{{2, {}}, {5, {}}, {9, {}}};
  struct Case {
    uint32_t current, next, previous;
  };
  const Case cases[] = {{0, 2, 9}, {2, 5, 9}, {5, 9, 2}, {7, 9, 5}, {9, 2, 5}, {11, 2, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(next_marked(marks, c.current), c.next) << c.current;
    EXPECT_EQ(previous_marked(marks, c.current), c.previous) << c.current;
  }
  // With no marks there is nowhere to go, so both give nullopt and never fall back to the current
  // page.
  EXPECT_EQ(next_marked({}, 3), std::nullopt);
  EXPECT_EQ(previous_marked({}, 3), std::nullopt);
}

// The page is 100 by 200, an area of 20000. A 100 by 100 rectangle covers exactly half and keeps
// the 0.30 alpha. A 100 by 101 rectangle covers 10100, just over half, and drops to 0.10.
TEST(DifferenceColour, RectanglesOverHalfThePageAreFainter) {
  const PageSize page{100, 200};
  EXPECT_EQ(difference_colour({0, 0, 100, 100}, page), rgb_hex(0xE5484D, 0.30f));
  EXPECT_EQ(difference_colour({0, 0, 100, 101}, page), rgb_hex(0xE5484D, 0.10f));
  EXPECT_EQ(difference_colour({5, 5, 10, 10}, page), rgb_hex(0xE5484D, 0.30f));
}

// The fixture opens two ready 12-page documents. pushed() then takes the requests the opens made,
// so each test sees only the compare's own requests.
struct CompareFixture : ::testing::Test, testing::AppHarness {
  CompareFixture() {
    app.set_client(1200, 800, 1);
    open_ready("/d/old.pdf", 12);
    open_ready("/d/new.pdf", 12);
    pushed();
  }
  CompareFeature& compare() { return *app.feature<CompareFeature>(); }
  // Runs "Compare…" and answers as the engine would.
  void compare_with(std::vector<TextDifference> left, std::vector<TextDifference> right) {
    // The engine gets one CompareDocuments. It answers with one CompareResult per side, carrying
    // that side's differences and changed-word count. The app keeps waiting until RequestAnswered
    // arrives with the same request id.
    app.run_command(command::kCompare);
    const auto requests = requests_of<CompareDocuments>();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(app.waiting_for_engine());
    deliver(CompareResult{requests[0].a, std::move(left), 3});
    deliver(CompareResult{requests[0].b, std::move(right), 4});
    EXPECT_TRUE(app.waiting_for_engine());
    deliver(RequestAnswered{requests[0].id});
    EXPECT_FALSE(app.waiting_for_engine());
  }
  // These two need the side-by-side pair, which only exists after a comparison has formed it.
  DocId left() { return app.feature<SideBySideFeature>()->pair()->left; }
  DocId right() { return app.feature<SideBySideFeature>()->pair()->right; }
  // Pages come back in the marks' own iteration order. A document with no marks gives an empty
  // list.
  std::vector<uint32_t> marked_pages(DocId doc) {
    std::vector<uint32_t> pages;
    if (const PageMarks* marks = compare().marks_of(doc))
      for (const auto& [page, rects] : *marks) pages.push_back(page);
    return pages;
  }
};

TEST_F(CompareFixture, CompareOpensSideBySideAndMarksBothSides) {
  ASSERT_FALSE(app.feature<SideBySideFeature>()->pair());
  compare_with({{2, {{1, 1, 5, 5}}}, {7, {{1, 1, 5, 5}}}}, {{3, {{2, 2, 5, 5}}}});
  EXPECT_EQ(app.panes().size(), 2u);
  EXPECT_EQ(requests_of<CompareDocuments>().size(), 0u);
  EXPECT_EQ(marked_pages(left()), (std::vector<uint32_t>{2, 7}));
  EXPECT_EQ(marked_pages(right()), (std::vector<uint32_t>{3}));
  // The pair is the 3 and 4 word counts that compare_with passed for the a and b sides.
  EXPECT_EQ(compare().changed_words(), (std::pair<uint64_t, uint64_t>{3, 4}));
  EXPECT_TRUE(app.command_state(command::kNextDifference).enabled);
}

TEST_F(CompareFixture, F7StepsThroughTheActiveTabsMarkedPages) {
  compare_with({{2, {{1, 1, 5, 5}}}, {7, {{1, 1, 5, 5}}}}, {});
  // The left document is the active one (it was active when the pair formed).
  ASSERT_EQ(app.active_tab()->doc_id, left());
  // Each press moves the active tab and returns the page it lands on. Shift steps backwards.
  const auto f7 = [&](bool shift) {
    app.key_pressed(testing::chord(key::f(7), shift ? modifier::kShift : 0));
    return app.active_tab()->view.current_page;
  };
  EXPECT_EQ(f7(false), 2u);
  EXPECT_EQ(f7(false), 7u);
  EXPECT_EQ(f7(false), 2u) << "wraps to the first";
  EXPECT_EQ(f7(true), 7u) << "wraps to the last";

  // This picks whichever tab index holds the right document. It got no differences, so F7 has
  // nothing to step to.
  app.activate_tab(app.tabs()[0]->doc_id == right() ? 0 : 1);
  f7(false);
  ASSERT_TRUE(app.toast());
  EXPECT_EQ(*app.toast(), "No differences are marked. Compare two documents first.");
}

TEST_F(CompareFixture, EditsDropTheMarksTheyMakeWrong) {
  compare_with({{2, {{1, 1, 5, 5}}}, {7, {{1, 1, 5, 5}}}}, {{3, {{1, 1, 5, 5}}}, {4, {{1, 1, 5, 5}}}});
  // A change on one page drops that page's marks only.
  DocumentChanged page_edit;
  page_edit.doc = left();
  page_edit.page = 7;
  deliver(std::move(page_edit));
  EXPECT_EQ(marked_pages(left()), (std::vector<uint32_t>{2}));
  // New page sizes: pages were added, removed or moved.
  DocumentChanged pages_moved;
  pages_moved.doc = right();
  // Eleven sizes against twelve pages means the page count changed. Every mark of the right side
  // goes, while the left keeps its page 2.
  pages_moved.page_sizes = std::vector<PageSize>(11, PageSize{600, 800});
  deliver(std::move(pages_moved));
  EXPECT_TRUE(marked_pages(right()).empty());
  EXPECT_EQ(marked_pages(left()), (std::vector<uint32_t>{2}));
}

TEST_F(CompareFixture, ClosingEitherSideClearsEveryMarkAndANewComparisonStartsClean) {
  compare_with({{2, {{1, 1, 5, 5}}}}, {{3, {{1, 1, 5, 5}}}});
  // A second comparison replaces all of the first one's marks on both sides.
  compare_with({}, {{5, {{1, 1, 5, 5}}}});
  EXPECT_TRUE(marked_pages(left()).empty()) << "the old marks went";
  EXPECT_EQ(marked_pages(right()), (std::vector<uint32_t>{5}));
  const DocId kept = left();
  // Closing the right side's tab also clears the kept left document's marks, the word counts, and
  // the next-difference command.
  app.close_tab(app.tabs()[0]->doc_id == right() ? 0 : 1);
  EXPECT_TRUE(marked_pages(kept).empty());
  EXPECT_FALSE(compare().changed_words());
  EXPECT_FALSE(app.command_state(command::kNextDifference).enabled);
}

}  // namespace
}  // namespace brisvel
