// Two documents side by side: which tabs go where, scrolling together, and
// closing a member of the pair.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/features/side_by_side/side_by_side_feature.h"
#include "fake_host.h"
#include "platform/settings_store.h"

namespace brisvel {
namespace {

// Every test gets a 1200 by 800 client at scale 1. pane_tabs lists the tab index shown in each
// pane from left to right, so {1, 0} means tab 1 on the left and tab 0 on the right.
struct SideBySideFixture : ::testing::Test, testing::AppHarness {
  SideBySideFixture() { app.set_client(1200, 800, 1); }
  // Empty while no side-by-side view is on; the tests read it through the feature rather than
  // through the panes.
  const std::optional<SideBySidePair>& pair() {
    return app.feature<SideBySideFeature>()->pair();
  }
  std::vector<size_t> pane_tabs() {
    std::vector<size_t> out;
    for (const Pane& pane : app.panes()) out.push_back(pane.tab);
    return out;
  }
  TabView& view(size_t tab) { return app.tabs()[tab]->view; }
};

TEST_F(SideBySideFixture, TheActiveTabGoesLeftAndItsNeighbourRight) {
  open_ready("/d/one.pdf");
  // The menu item is greyed with one tab; the compare command still asks.
  app.feature<SideBySideFeature>()->toggle();
  EXPECT_FALSE(pair()) << "one tab is not enough";
  ASSERT_TRUE(app.toast());
  EXPECT_EQ(*app.toast(), "Open at least two documents to view them side by side");

  open_ready("/d/two.pdf");
  // Tab 1, the last one opened, is active, so the shortcut puts it on the left and the tab before
  // it on the right.
  app.key_pressed(testing::chord(key::kBackslash, modifier::kControl));
  EXPECT_EQ(pane_tabs(), (std::vector<size_t>{1, 0})) << "the last tab pairs with the previous";
  // The same toggle runs from the command, so the shortcut and the command share one on/off state.
  app.run_command(command::kSideBySide);
  EXPECT_EQ(pane_tabs(), (std::vector<size_t>{1})) << "a second press turns it off";

  open_ready("/d/three.pdf");
  app.activate_tab(0);
  // With tab 0 active among three tabs, its right-hand neighbour, tab 1, becomes the partner.
  app.run_command(command::kSideBySide);
  EXPECT_EQ(pane_tabs(), (std::vector<size_t>{0, 1}));
  // A tab from outside the pair takes the active member's side.
  app.activate_tab(1);
  app.activate_tab(2);
  EXPECT_EQ(pane_tabs(), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(pair()->right, app.tabs()[2]->doc_id);
}

TEST_F(SideBySideFixture, ScrollTogetherStartsFromTheStoredChoice) {
  // Each case builds its own harness so a stored value never leaks into the next case: no stored
  // value means together, 0 means apart, 1 means together.
  for (const auto& [stored, together] :
       {std::pair<std::optional<uint32_t>, bool>{std::nullopt, true}, {0, false}, {1, true}}) {
    testing::AppHarness h;
    if (stored) h.settings.write_u32(setting::kSplitSync, *stored);
    h.open_ready("/d/a.pdf");
    h.open_ready("/d/b.pdf");
    h.app.run_command(command::kSideBySide);
    EXPECT_EQ(h.app.feature<SideBySideFeature>()->pair()->scroll_together, together);
    EXPECT_EQ(h.app.command_state(command::kScrollTogether).checked, together);
  }
  open_ready("/d/a.pdf");
  open_ready("/d/b.pdf");
  app.run_command(command::kSideBySide);
  // Turning it off writes 0 back, which the next side-by-side view starts from.
  app.run_command(command::kScrollTogether);
  EXPECT_EQ(settings.read_u32(setting::kSplitSync), 0u);
  EXPECT_FALSE(pair()->scroll_together);
}

TEST_F(SideBySideFixture, ThePartnerFollowsTheWheelAndOnlyWhileTogether) {
  open_ready("/d/a.pdf", 30);
  open_ready("/d/b.pdf", 30);
  app.run_command(command::kSideBySide);  // tab 1 left, tab 0 right
  const Pane left = app.panes()[0], right = app.panes()[1];
  // A negative wheel delta scrolls down, so scroll_y grows. The point is inside the left pane, and
  // the right pane has to match it exactly.
  app.wheel(0, -240, left.rect.x + 50, left.rect.y + 50);
  EXPECT_GT(view(1).scroll_y, 0);
  EXPECT_EQ(view(0).scroll_y, view(1).scroll_y);
  app.wheel(0, 120, right.rect.x + 50, right.rect.y + 50);
  EXPECT_EQ(view(1).scroll_y, view(0).scroll_y) << "either side leads";
  const double before = view(0).scroll_y;

  // Once scrolling together is off, only the pane under the pointer moves; the left view keeps its
  // earlier offset.
  app.run_command(command::kScrollTogether);
  app.wheel(0, -360, left.rect.x + 50, left.rect.y + 50);
  EXPECT_EQ(view(0).scroll_y, before);
  EXPECT_GT(view(1).scroll_y, before);
}

TEST_F(SideBySideFixture, ClosingAMemberEndsTheView) {
  open_ready("/d/a.pdf");
  open_ready("/d/b.pdf");
  open_ready("/d/c.pdf");
  app.run_command(command::kSideBySide);  // c left, b right
  // Tab 0 is a.pdf, which is outside the pair. After it closes, the tabs shift down, so the next
  // close_tab(0) hits b.pdf, a member.
  app.close_tab(0);
  EXPECT_TRUE(pair()) << "a tab outside the pair closed";
  app.close_tab(0);
  EXPECT_FALSE(pair());
  EXPECT_EQ(app.panes().size(), 1u);
}

}  // namespace
}  // namespace brisvel
