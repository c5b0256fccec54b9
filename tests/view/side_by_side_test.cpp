/*
 * Checks the side-by-side helpers. side_by_side_partner picks the tab paired with the active one.
 * side_by_side_marks places the divider and the active-pane bar over the panes that panes() lays
 * out. ScrollFollower turns two scroll samples into a FollowMove. The follower is used in a fixed
 * order: observe compares the samples with the last baseline, settle records the positions once a
 * follow is applied, and forget drops the baseline for a new pair.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "view/panes.h"
#include "view/scroll_sync.h"

namespace brisvel {
namespace {

// There is no partner with fewer than two tabs or with an active index past the end (2 of 2). The
// last tab pairs with the one before it, and any other tab pairs with the next.
TEST(SideBySide, PartnerIsTheNextTabOrThePreviousForTheLast) {
  struct Case {
    size_t tabs, active;
    std::optional<size_t> partner;
  };
  const Case cases[] = {
      {0, 0, std::nullopt}, {1, 0, std::nullopt}, {2, 0, 1}, {2, 1, 0},
      {3, 1, 2},            {3, 2, 1},            {5, 0, 1}, {2, 2, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(side_by_side_partner(c.tabs, c.active), c.partner) << c.tabs << " " << c.active;
}

TEST(SideBySide, DividerAndActiveBarFollowThePanes) {
  PaneSetup setup;
  setup.client_width = 1000;
  setup.client_height = 600;
  setup.side_panel_hidden = true;
  setup.tab_count = 3;
  setup.active_tab_ready = true;
  struct Case {
    double scale;
    size_t active;
    bool presentation;
    std::optional<RectD> divider, bar;
  };
  // At 1.0 the area below the 74-px chrome is 1000 wide: panes of 499, a 2-px
  // divider; at 1.5 the chrome is 111, the divider and the bar 3 px.
  const Case cases[] = {
      {1.0, 2, false, RectD{499, 74, 2, 526}, RectD{0, 74, 499, 2}},
      {1.0, 0, false, RectD{499, 74, 2, 526}, RectD{501, 74, 499, 2}},
      {1.0, 1, false, RectD{499, 74, 2, 526}, std::nullopt},
      {1.5, 0, false, RectD{498, 111, 3, 489}, RectD{501, 111, 499, 3}},
      {1.0, 2, true, std::nullopt, std::nullopt},
  };
  // With split {{2, 0}}, tab 2 is the left pane and tab 0 the right one. So the bar lies at x 0
  // for tab 2, at x 501 for tab 0, and is absent for tab 1, which neither pane shows. Presentation
  // mode gives no marks at all.
  for (const Case& c : cases) {
    setup.ui_scale = c.scale;
    setup.active_tab = c.active;
    setup.presentation = c.presentation;
    setup.split = {{2, 0}};
    const auto marks = side_by_side_marks(panes(setup), setup.active_tab, setup.ui_scale);
    // This is an assertion, so a case without marks stops before *c.divider would be read.
    ASSERT_EQ(marks.has_value(), c.divider.has_value()) << c.scale << " " << c.active;
    if (!marks) continue;
    EXPECT_EQ(marks->divider, *c.divider);
    EXPECT_EQ(marks->active_bar, c.bar);
  }
  // Without a split only one pane is laid out, and side_by_side_marks returns nothing.
  setup.split.reset();
  setup.presentation = false;
  EXPECT_FALSE(side_by_side_marks(panes(setup), 0, 1.0)) << "one pane, no divider";
}

// The 800 stays fixed. Only the height changes, in the zoom test, where 5000 becoming 9000 marks a
// zoom.
ScrollSample at(double x, double y, double height = 5000) { return {x, y, 800, height}; }

// Trace: the left moves from 100 to 160 with the right still at 300, so the left leads and the
// right gets dy 60. After settle records the right at 360, the right moving to (20, 320) makes the
// left follow by dx 20, dy -40.
TEST(ScrollTogether, ThePaneThatMovedLeadsAndTheOtherFollows) {
  ScrollFollower follower;
  EXPECT_EQ(follower.observe(at(0, 100), at(0, 300)), std::nullopt) << "first look: a baseline";
  EXPECT_EQ(follower.observe(at(0, 160), at(0, 300)), (FollowMove{true, 0, 60}));
  follower.settle(at(0, 160), at(0, 360));
  EXPECT_EQ(follower.observe(at(0, 160), at(0, 360)), std::nullopt) << "nothing moved since";
  EXPECT_EQ(follower.observe(at(0, 160), at(20, 320)), (FollowMove{false, 20, -40}));
  // The left could only go back to 0: the next measure starts from there, so
  // the clamp is not taken for a scroll of its own.
  follower.settle(at(0, 120), at(20, 320));
  EXPECT_EQ(follower.observe(at(0, 120), at(20, 320)), std::nullopt);
}

// A change of height is a zoom. Its move is not followed but becomes the new baseline, so 250 to
// 260 is then followed as dy 10. When the left and the right both move in one look, nothing is
// followed.
TEST(ScrollTogether, ZoomsAndSimultaneousMovesAreNotFollowed) {
  ScrollFollower follower;
  follower.observe(at(0, 100), at(0, 100));
  EXPECT_EQ(follower.observe(at(0, 250, 9000), at(0, 100)), std::nullopt) << "a zoom";
  EXPECT_EQ(follower.observe(at(0, 260, 9000), at(0, 100)), (FollowMove{true, 0, 10}))
      << "scrolling after the zoom is followed again";
  follower.settle(at(0, 260, 9000), at(0, 110));
  EXPECT_EQ(follower.observe(at(0, 300, 9000), at(0, 150)), std::nullopt) << "both moved";
  follower.forget();
  EXPECT_EQ(follower.observe(at(0, 0), at(0, 999)), std::nullopt) << "a new pair";
}

}  // namespace
}  // namespace brisvel
