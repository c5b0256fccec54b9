/*
 * Checks window chrome and scroll geometry in device pixels: pane rectangles built from a
 * PaneSetup, scroll-bar thumbs and their drag mapping, and the wheel, key and edge-drag scroll
 * amounts. Each expected value is a DIP size times the UI scale, rounded to whole pixels, so the
 * worked numbers beside the cases can be traced by hand. WheelZoom is the one object with state
 * here: it carries a remainder from one call to add to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "view/panes.h"
#include "view/scroll_bars.h"
#include "view/scroll_input.h"

namespace brisvel {
namespace {

// Builds a setup with one ready tab and defaults everywhere else, so each test changes only the
// fields it is about.
PaneSetup one_tab(double w, double h, double s) {
  PaneSetup setup;
  setup.client_width = w;
  setup.client_height = h;
  setup.ui_scale = s;
  setup.tab_count = 1;
  setup.active_tab_ready = true;
  return setup;
}

// 38 DIP at 1.75 is 66.5: the tab strip is 67 px; 188 DIP at 1.75 is 329.
TEST(Panes, HalvesRoundAwayFromZero) {
  const PaneSetup setup = one_tab(1920, 1080, 1.75);
  // The 67-pixel strip plus 63 more puts the pane area's top at 130. The side panel takes x 0 to
  // 329, which leaves 1920 - 329 = 1591 by 1080 - 130 = 950.
  EXPECT_EQ(chrome_height(setup), 67 + 63);
  EXPECT_EQ(panes(setup), (std::vector<Pane>{{0, {329, 130, 1591, 950}}}));
}

// A 2-DIP divider at 1.25 is 3 px.
TEST(Panes, SideBySideCutsTheAreaAroundTheDivider) {
  PaneSetup setup = one_tab(1600, 900, 1.25);
  setup.tab_count = 3;
  setup.active_tab = 2;
  setup.side_panel_hidden = true;
  // The split pairs tab 2 with tab 0, and the panes come back in that order, left then right.
  setup.split = {{2, 0}};
  // 1600 - 3 = 1597 px are shared: 798 on the left, the divider from 798 to 801, and 799 on the
  // right. Below the chrome there are 900 - 93 = 807 px of height.
  EXPECT_EQ(panes(setup), (std::vector<Pane>{{2, {0, 93, 798, 807}}, {0, {801, 93, 799, 807}}}));
  EXPECT_EQ(tab_viewport(setup, 0), (RectD{801, 93, 799, 807}));
  EXPECT_EQ(tab_viewport(setup, 1), (RectD{0, 93, 1600, 807})) << "a tab without a pane";

  setup.presentation = true;
  // Presentation drops both the chrome and the split, so the active tab fills the whole window.
  EXPECT_EQ(panes(setup), (std::vector<Pane>{{2, {0, 0, 1600, 900}}}));
}

TEST(Panes, SidePanelNeedsAWideWindowAndAReadyTab) {
  PaneSetup setup = one_tab(699, 600, 1.25);  // 560 DIP are 700 px here
  EXPECT_FALSE(side_panel_shown(setup));
  setup.client_width = 700;
  EXPECT_TRUE(side_panel_shown(setup));
  // The panel is 188 DIP, which is 235 px at 1.25, so the pane is 700 - 235 = 465 wide and 600 -
  // 93 = 507 high.
  EXPECT_EQ(panes(setup).front().rect, (RectD{235, 93, 465, 507}));
  setup.active_tab_ready = false;
  // An unready tab, presentation and an explicit hide each turn the panel off on their own, even
  // when the window is wide enough.
  EXPECT_FALSE(side_panel_shown(setup));
  setup.active_tab_ready = true;
  setup.presentation = true;
  EXPECT_FALSE(side_panel_shown(setup));
  setup.presentation = false;
  setup.side_panel_hidden = true;
  EXPECT_FALSE(side_panel_shown(setup));
}

TEST(Panes, NoTabNoPaneAndTinyWindowsKeepOnePixel) {
  PaneSetup none = one_tab(800, 600, 1.0);
  none.tab_count = 0;
  EXPECT_TRUE(panes(none).empty());
  // A setup without tabs still has a 38-pixel chrome at scale 1, but it has no pane.
  EXPECT_EQ(chrome_height(none), 38);

  // A zero-size window with an out-of-range active index and a tab split with itself must still
  // give panes at least one pixel each way.
  PaneSetup tiny = one_tab(0, 0, 1.0);
  tiny.active_tab = 5;
  tiny.split = {{0, 0}};
  for (const Pane& pane : panes(tiny)) {
    EXPECT_GE(pane.rect.w, 1);
    EXPECT_GE(pane.rect.h, 1);
  }
  tiny.split.reset();
  EXPECT_EQ(panes(tiny).front().tab, 0u) << "the active index is clamped to the last tab";
}

TEST(ScrollBars, ThumbLengthAndPosition) {
  const auto v = vertical_thumb(74, 800, 3200, 1200, 1.0);
  ASSERT_TRUE(v);
  // The thumb length is the height squared over the content: 800 * 800 / 3200 = 200. A scroll of
  // 1200 out of 3200 - 800 = 2400 puts it half way along the 800 - 200 = 600 px it can travel.
  EXPECT_EQ(v->length, 200);
  EXPECT_EQ(v->start, 74 + 0.5 * 600);

  const auto floor = vertical_thumb(0, 800, 800000, 0, 1.5);
  ASSERT_TRUE(floor);
  // 800 * 800 / 800000 is under one pixel, so the 32-DIP minimum applies, which is 48 px at 1.5.
  EXPECT_EQ(floor->length, 48) << "32 DIP at the least";

  // Exactly one pixel of overflow gives no thumb and one and a half pixels gives one; the tests
  // pin nothing in between.
  EXPECT_FALSE(vertical_thumb(0, 800, 801, 0, 1.0)) << "one pixel of overflow shows no bar";
  EXPECT_TRUE(vertical_thumb(0, 800, 801.5, 0, 1.0));

  const auto h = horizontal_thumb(100, 1000, 4000, 3000, 1.0);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->track_length, 988) << "12 DIP are left for the vertical bar";
  // 988 * 1000 / 4000 = 247. A scroll of 3000 is the full 4000 - 1000, so the thumb ends at the
  // end of the track.
  EXPECT_EQ(h->length, 247);
  EXPECT_EQ(h->start, 100 + 988 - 247);
}

// A pane shorter than the 32-DIP minimum or narrower than 12 DIP must still give
// a thumb inside its track.
TEST(ScrollBars, TinyPanesGiveThumbsInsideTheirTrack) {
  for (double s : {1.0, 1.75}) {
    // The minimum length, 32 or 56 px, is cut to the 20-pixel track, so the thumb fills the track
    // and sits at the pane's top at any scroll.
    const auto v = vertical_thumb(10, 20, 5000, 2500, s);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->length, 20);
    EXPECT_EQ(v->start, 10);
    // An 8-pixel width minus 12 DIP would leave a track below zero, so the track is kept at one
    // pixel.
    const auto h = horizontal_thumb(10, 8, 5000, 2500, s);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->track_length, 1);
    EXPECT_EQ(h->length, 1);
    // The thumb has no room left to move, and the drag mapping must still return a finite scroll.
    EXPECT_TRUE(std::isfinite(thumb_drag_scroll(*h, 11, thumb_grab_offset(*h, 11), 5000, 8)));
  }
}

TEST(ScrollBars, DraggingMapsTheTrackOntoTheScrollRange) {
  const double pane_y = 74, height = 800, content = 3200;
  const auto thumb = vertical_thumb(pane_y, height, content, 0, 1.0);
  ASSERT_TRUE(thumb);
  // At scroll 0 the thumb spans 74 to 274, so a press at 124 lands on it and the grab keeps the
  // 50-pixel offset.
  EXPECT_EQ(thumb_grab_offset(*thumb, pane_y + 50), 50) << "held where it was pressed";

  // A press on the track centres the thumb on the pointer.
  const double press = pane_y + 500;
  const double offset = thumb_grab_offset(*thumb, press);
  EXPECT_EQ(offset, thumb->length / 2);
  // Worked: the offset is 100, so the thumb start goes to 574 - 100 = 474. That is 400 of the 600
  // travel pixels, giving a scroll of 2/3 of 2400 = 1600. Laying out again at 1600 puts the
  // thumb's centre back on 574.
  const double scroll = thumb_drag_scroll(*thumb, press, offset, content, height);
  const auto moved = vertical_thumb(pane_y, height, content, scroll, 1.0);
  EXPECT_NEAR(moved->start + moved->length / 2, press, 1e-9);

  // A pointer far past either end clamps the result to the scroll range, 0 to content - height.
  EXPECT_EQ(thumb_drag_scroll(*thumb, pane_y + 5000, offset, content, height), content - height);
  EXPECT_EQ(thumb_drag_scroll(*thumb, pane_y - 5000, offset, content, height), 0);
}

TEST(ScrollInput, WheelNotchesAndKeySteps) {
  // One notch is a delta of 120 and moves 96 px times the scale. A positive delta gives a negative
  // distance, so -240 at 1.5 gives 2 * 96 * 1.5 = 288.
  EXPECT_EQ(wheel_distance(120, 1.0), -96);
  EXPECT_EQ(wheel_distance(-240, 1.5), 288);
  // An arrow key moves 60 px times the scale.
  EXPECT_EQ(arrow_step(1.25), 75);
  // A page step is the pane height less 60, so 740 for an 800-pixel pane, but a 100-pixel pane
  // still pages by 60.
  EXPECT_EQ(page_step(1.0, 800), 740);
  EXPECT_EQ(page_step(1.0, 100), 60);
}

// Pane from y 100 to 700 at scale 1.5: a 36-pixel band at each edge.
TEST(ScrollInput, ASelectionDragScrollsOnlyInTheBandsAtThePanesEdges) {
  // The band is 24 DIP, 36 px at 1.5. Above y 136, or at y 664 and below, the drag scrolls by a
  // fixed 36 px however far outside the pointer is; between those lines it does not scroll.
  struct Case {
    double y, top, bottom, expected;
  } cases[] = {
      {400, 100, 700, 0},   {136, 100, 700, 0},   {135, 100, 700, -36}, {20, 100, 700, -36},
      {663, 100, 700, 0},   {664, 100, 700, 36},  {900, 100, 700, 36},
      // A pane lower than two bands: the nearer edge wins.
      {110, 100, 140, -36}, {130, 100, 140, 36},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drag_edge_scroll(c.y, c.top, c.bottom, 1.5), c.expected) << c.y << " in " << c.top;
}

TEST(ScrollInput, CtrlWheelZoomsOnlyWithAltUp) {
  // Ctrl zooms with or without Shift, but not while Alt is held.
  EXPECT_FALSE(wheel_zooms({}));
  EXPECT_TRUE(wheel_zooms({.ctrl = true}));
  EXPECT_TRUE(wheel_zooms({.ctrl = true, .shift = true}));
  EXPECT_FALSE(wheel_zooms({.ctrl = true, .alt = true}));
}

TEST(ScrollInput, CtrlWheelKeepsTheRestOfANotch) {
  WheelZoom touchpad;
  std::vector<int> steps;
  // Five touchpad deltas of 24 add up to one full notch of 120, so only the fifth call returns a
  // step and nothing is left over.
  for (int i = 0; i < 5; ++i) steps.push_back(touchpad.add(24));
  EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 0, 1}));
  EXPECT_EQ(touchpad.rest(), 0);

  WheelZoom wheel;
  // Opposite deltas cancel. Then -130 gives one step out and keeps -10, and -10 + 250 = 240 is
  // exactly two steps in.
  EXPECT_EQ(wheel.add(60), 0);
  EXPECT_EQ(wheel.add(-60), 0);
  EXPECT_EQ(wheel.add(-130), -1);
  EXPECT_EQ(wheel.rest(), -10);
  EXPECT_EQ(wheel.add(250), 2);
  EXPECT_EQ(wheel.rest(), 0);
}

}  // namespace
}  // namespace brisvel
