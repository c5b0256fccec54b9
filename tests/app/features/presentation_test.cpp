// Full screen and presentation: entering and leaving, what presentation does
// to the view and gives back, stepping pages by clicks and keys.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/features/presentation/presentation_feature.h"
#include "fake_host.h"

namespace brisvel {
namespace {

struct PresentationFixture : ::testing::Test, testing::AppHarness {
  // A 1200 × 800 client, which the full-window pane in presentation must match exactly.
  PresentationFixture() { app.set_client(1200, 800, 1); }
  ScreenMode mode() { return app.feature<PresentationFeature>()->mode(); }
  const TabView& view() { return app.active_tab()->view; }
  // Sends the key as a chord, with no modifiers unless some are given.
  void key(int k, uint32_t modifiers = 0) { app.key_pressed(testing::chord(k, modifiers)); }
};

TEST_F(PresentationFixture, KeysMoveBetweenTheModesAsDesigned) {
  struct Step {
    int key;
    ScreenMode after;
  };
  // F11 in presentation and F5 in full screen go back to the window, never across.
  const std::vector<Step> steps = {
      {key::f(5), ScreenMode::Presentation}, {key::f(11), ScreenMode::Normal},
      {key::f(11), ScreenMode::FullScreen},  {key::f(5), ScreenMode::Normal},
      {key::f(5), ScreenMode::Presentation}, {key::kEscape, ScreenMode::Normal},
      {key::f(11), ScreenMode::FullScreen},  {key::kEscape, ScreenMode::Normal},
      {key::kEscape, ScreenMode::Normal},
  };
  open_ready("/d/a.pdf");
  // Builds the expected sequence of full-screen switches on the host window. An entry is added
  // only when the mode changes, and it is true when leaving Normal. For example, F5 then F11 gives
  // true then false, and the final Esc in Normal adds nothing.
  std::vector<bool> expected_window;
  ScreenMode previous = ScreenMode::Normal;
  for (const Step& step : steps) {
    key(step.key);
    EXPECT_EQ(mode(), step.after) << step.key;
    // Presentation and full screen never switch directly into each other, so every change enters
    // or leaves the window state.
    if (step.after != previous) expected_window.push_back(step.after != ScreenMode::Normal);
    previous = step.after;
  }
  EXPECT_EQ(host.full_screen_changes, expected_window);
}

TEST_F(PresentationFixture, PresentationIsChromelessAndFitsOnePage) {
  open_ready("/d/a.pdf", 10);
  open_ready("/d/b.pdf", 10);
  // Showing the two tabs side by side gives two panes before presentation starts.
  app.run_command(command::kSideBySide);
  key(key::f(5));
  const std::vector<Pane> panes = app.panes();
  ASSERT_EQ(panes.size(), 1u) << "the pair is kept but not shown";
  // The single pane fills the whole 1200 × 800 client, and no space is left for chrome.
  EXPECT_EQ(panes[0].rect, (RectD{0, 0, 1200, 800}));
  EXPECT_EQ(app.chrome_height(), 0);
  EXPECT_EQ(view().view_mode, ViewMode::SinglePage);
  EXPECT_EQ(view().zoom_mode, ZoomMode::FitPage);
  // The full-screen command shows as checked while presenting.
  EXPECT_TRUE(app.command_state(command::kFullScreen).checked);
  key(key::f(5));
  // Leaving presentation brings the side-by-side pair back.
  EXPECT_EQ(app.panes().size(), 2u);
}

TEST_F(PresentationFixture, ClicksAndKeysStepPagesAndLeavingShowsThePageReached) {
  open_ready("/d/a.pdf", 20);
  // The free zoom of 1.5 is set here so that it can be checked after presentation ends.
  app.set_zoom_factor(1.5f);
  key(key::f(5));
  const Pane pane = app.panes().front();
  // Each click at the pane's centre advances one page, so four clicks take page 0 to page 4.
  for (int i = 0; i < 4; ++i) {
    app.pointer_pressed(pane.rect.x + 600, pane.rect.y + 400);
    app.pointer_released(pane.rect.x + 600, pane.rect.y + 400);
  }
  EXPECT_EQ(view().current_page, 4u);
  // Right, Right, Left, PageDown, PageDown: +1 +1 −1 +1 +1 takes page 4 to page 7.
  key(key::kRight);
  key(key::kRight);
  key(key::kLeft);
  key(key::kPageDown);
  key(key::kPageDown);
  EXPECT_EQ(view().current_page, 7u);

  // Esc restores the continuous view with free zoom at 1.5, and keeps the page that presentation
  // reached.
  key(key::kEscape);
  EXPECT_EQ(view().view_mode, ViewMode::Continuous);
  EXPECT_EQ(view().zoom_mode, ZoomMode::Free);
  EXPECT_FLOAT_EQ(view().zoom_factor, 1.5f);
  EXPECT_EQ(view().current_page, 7u);
  // Page 8 (index 7) at the top, one gap above it.
  const double top = view().layout.rects[7].y;
  EXPECT_NEAR(view().scroll_y, top, 20);
}

TEST_F(PresentationFixture, ASinglePageTabKeepsItsPageAndOnlyTheFitChanges) {
  open_ready("/d/a.pdf", 20);
  // The tab is already single-page on page 5 and fits its width. Presentation changes only the
  // fit, and leaving restores FitWidth.
  app.set_view_mode(ViewMode::SinglePage);
  app.go_to_page(5);
  app.set_zoom(ZoomChoice::FitWidth);
  key(key::f(5));
  EXPECT_EQ(view().current_page, 5u);
  EXPECT_EQ(view().zoom_mode, ZoomMode::FitPage);
  key(key::f(5));
  EXPECT_EQ(view().view_mode, ViewMode::SinglePage);
  EXPECT_EQ(view().zoom_mode, ZoomMode::FitWidth);
  EXPECT_EQ(view().current_page, 5u);
}

TEST_F(PresentationFixture, ClosingTheLastTabEndsPresentationButNotFullScreen) {
  open_ready("/d/a.pdf");
  key(key::f(5));
  // Closing the last tab leaves presentation, and the window leaves full screen with it.
  app.close_tab(0);
  EXPECT_EQ(mode(), ScreenMode::Normal);
  EXPECT_EQ(host.full_screen_changes, (std::vector<bool>{true, false}));

  open_ready("/d/b.pdf");
  key(key::f(11));
  // Full screen, by contrast, survives closing the last tab.
  app.close_tab(0);
  EXPECT_EQ(mode(), ScreenMode::FullScreen);
}

}  // namespace
}  // namespace brisvel
