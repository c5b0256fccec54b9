/*
 * Checks the start screen shown when no document is open. layout_start_screen places the title,
 * the open button, one section per entry kind and a grid of cards, all shifted up by the scroll.
 * hit_start_screen, clamp_start_scroll and the preview fit all work from that layout.
 * StartPreviews is driven in the window's order: take_wishes for cards in view, arrived for each
 * answer, and forget_requested when a document opens.
 */
#include "view/start_screen.h"

#include <gtest/gtest.h>

namespace brisvel {
namespace {

// Recent entries come first, so the in-folder section starts at index recent.
std::vector<StartEntry> entries(size_t recent, size_t in_folder) {
  std::vector<StartEntry> out;
  for (size_t i = 0; i < recent; ++i)
    out.push_back({"/r/" + std::to_string(i) + ".pdf", "", StartKind::Recent, 0});
  for (size_t i = 0; i < in_folder; ++i)
    out.push_back({"/f/" + std::to_string(i) + ".pdf", "", StartKind::InFolder, 0});
  return out;
}

// Margins are 36 on each side, and cards are 150 wide with 18 between them, so columns =
// floor((width - 72 + 18) / 168), with a minimum of one. A width of 1000 gives floor(946 / 168) =
// 5; scale 2 doubles every length.
TEST(StartScreen, ColumnsFollowTheWidthAndScale) {
  struct Case {
    double width, s;
    size_t columns;
  } cases[] = {
      {1000, 1, 5},   // A = 928: floor(946 / 168)
      {72 + 150, 1, 1}, {72 + 150 + 168, 1, 2}, {72 + 150 + 167, 1, 1},
      {10, 1, 1},     // never fewer than one
      {2000, 2, 5},   // 144 margins, 300 cards, 36 gaps: floor(1892 / 336)
  };
  for (const Case& c : cases)
    EXPECT_EQ(layout_start_screen({}, c.width, 38 * c.s, 0, c.s).columns, c.columns)
        << c.width << " @ " << c.s;
}

// The title sits at 66, which is 28 below the 38 strip. The recent header is 62 lower, at 128. Its
// cards start 40 below the header in rows 250 apart, and each section ends 14 after its last row.
TEST(StartScreen, SectionsAndCardsStackBelowTheHeader) {
  const auto list = entries(7, 3);
  const StartLayout l = layout_start_screen(list, 1000, 38, 0, 1);
  EXPECT_EQ(l.title, (RectD{36, 66, 300, 40}));
  EXPECT_EQ(l.open_button, (RectD{1000 - 36 - 132, 68, 132, 36}));
  ASSERT_EQ(l.sections.size(), 2u);
  // Recent: header at T + 62, two rows of five.
  EXPECT_EQ(l.sections[0].header, (RectD{36, 128, 928, 28}));
  EXPECT_EQ(l.cards[0], (RectD{36, 168, 150, 232}));
  EXPECT_EQ(l.cards[4], (RectD{36 + 4 * 168, 168, 150, 232}));
  EXPECT_EQ(l.cards[5], (RectD{36, 168 + 250, 150, 232}));
  // Then 40 + 2 × 250 + 14 further down.
  const double folder_y = 128 + 40 + 500 + 14;
  EXPECT_EQ(l.sections[1].header.y, folder_y);
  EXPECT_EQ(l.sections[1].first, 7u);
  EXPECT_EQ(l.cards[7], (RectD{36, folder_y + 40, 150, 232}));
  // The content height leaves out the 38-pixel strip and adds 20 below: 682 + 40 + 250 + 14 - 38 +
  // 20 = 968.
  EXPECT_EQ(l.content_height, folder_y + 40 + 250 + 14 - 38 + 20);
}

// Twelve in-folder entries and no recent ones give a single InFolder section.
TEST(StartScreen, ScrollMovesEverythingButNotTheContentHeight) {
  const auto list = entries(0, 12);
  const StartLayout still = layout_start_screen(list, 1000, 38, 0, 1);
  const StartLayout moved = layout_start_screen(list, 1000, 38, 100, 1);
  ASSERT_EQ(still.sections.size(), 1u);
  EXPECT_EQ(still.sections[0].kind, StartKind::InFolder);
  EXPECT_EQ(moved.title.y, still.title.y - 100);
  EXPECT_EQ(moved.cards[11].y, still.cards[11].y - 100);
  EXPECT_EQ(moved.content_height, still.content_height);
}

// At 200 wide, a right-aligned button would sit at 32, over the title, so it is held at 140 + 36.
// Wide windows keep it 36 × s from the right edge.
TEST(StartScreen, ButtonKeepsClearOfTheTitleInANarrowWindow) {
  EXPECT_EQ(layout_start_screen({}, 200, 38, 0, 1).open_button.x, 140 + 36);
  EXPECT_EQ(layout_start_screen({}, 1000, 76, 0, 2).open_button.x, 1000 - 72 - 264);
}

// The scroll runs from 0 to content - (client - 38), which is 1438 here, on whole pixels. A window
// no taller than the 38 strip still allows a scroll of content - 1.
TEST(StartScreen, ScrollClampsToTheContent) {
  struct Case {
    double scroll, content, client, expected;
  } cases[] = {
      {-5, 2000, 600, 0},  {100.4, 2000, 600, 100}, {5000, 2000, 600, 2000 - 562},
      {300, 400, 600, 0},  // content shrank below the window
      {500, 400, 10, 399},  // a window no taller than the chrome still shows one row
  };
  for (const Case& c : cases)
    EXPECT_EQ(clamp_start_scroll(c.scroll, c.content, c.client, 38), c.expected) << c.scroll;
}

// The top 38 pixels belong to the strip, so a card scrolled under it gets no hit at 37 but does at
// 39. Gaps between cards and empty space give an empty StartHit.
TEST(StartScreen, HitRegions) {
  const auto list = entries(2, 0);
  const StartLayout l = layout_start_screen(list, 1000, 38, 0, 1);
  struct Case {
    double x, y;
    StartHit hit;
  } cases[] = {
      {l.open_button.x + 1, l.open_button.y + 1, {StartHit::Kind::Open, 0}},
      {l.cards[1].x + 10, l.cards[1].bottom() - 1, {StartHit::Kind::Entry, 1}},
      {l.cards[0].right() + 1, l.cards[0].y + 10, {}},  // the gap
      {50, 500 + 300, {}},
      {l.cards[0].x + 1, 10, {}},  // the strip, even with a card scrolled under it
  };
  for (const Case& c : cases) EXPECT_EQ(hit_start_screen(l, c.x, c.y), c.hit) << c.x << "," << c.y;
  const StartLayout scrolled = layout_start_screen(list, 1000, 38, 150, 1);
  EXPECT_EQ(hit_start_screen(scrolled, scrolled.cards[0].x + 1, 37), StartHit{});
  EXPECT_EQ(hit_start_screen(scrolled, scrolled.cards[0].x + 1, 39),
            (StartHit{StartHit::Kind::Entry, 0}));
}

// The preview width is 200 × scale, truncated, so 1.999 gives 399. A 200 × 283 page is bound by
// the 196 height, giving a width of 139 at x 16. A 200 × 100 page is bound by the 150 width,
// giving a height of 75 at y 81. A zero-width image gives width 0.
TEST(StartScreen, PreviewFitsCentredOnWholePixels) {
  EXPECT_EQ(start_preview_width(1), 200u);
  EXPECT_EQ(start_preview_width(1.25), 250u);
  EXPECT_EQ(start_preview_width(1.999), 399u);
  const RectD box{10, 20, 150, 196};
  EXPECT_EQ(fit_start_preview(box, 200, 283), (RectD{16, 20, 139, 196}));  // portrait
  EXPECT_EQ(fit_start_preview(box, 200, 100), (RectD{10, 81, 150, 75}));   // landscape
  EXPECT_EQ(fit_start_preview(box, 0, 100).w, 0);
}

// take_wishes returns the indices of cards whose top lies above 600 and that were not yet
// requested, so a second call is empty. An answer without a picture is stored and no longer
// pending. After forget_requested, every unanswered request is asked again, but index 0, which was
// answered, is not.
TEST(StartScreen, PreviewsAreAskedOnceForCardsInTheBand) {
  const auto list = entries(2, 20);
  const StartLayout l = layout_start_screen(list, 1000, 38, 0, 1);
  StartPreviews previews;
  // The band of a 600-pixel window: the first two rows of each section that reach it.
  const auto first = previews.take_wishes(list, l, 38, 600);
  std::vector<size_t> expected;
  for (size_t i = 0; i < list.size(); ++i)
    if (l.cards[i].y < 600) expected.push_back(i);
  EXPECT_EQ(first, expected);
  EXPECT_LT(first.size(), list.size());
  EXPECT_TRUE(previews.take_wishes(list, l, 38, 600).empty());

  // An answer with no picture is a failure, held for good.
  previews.arrived(list[0].path, {});
  ASSERT_NE(previews.find(list[0].path), nullptr);
  EXPECT_EQ(previews.find(list[0].path)->picture, nullptr);
  EXPECT_FALSE(previews.pending(list[0].path));
  EXPECT_TRUE(previews.pending(list[1].path));

  // A document was opened: what was still queued is asked again, what arrived is not.
  previews.forget_requested();
  const auto again = previews.take_wishes(list, l, 38, 600);
  // One fewer than before: only entry 0 had an answer.
  EXPECT_EQ(again.size(), first.size() - 1);
  EXPECT_EQ(again.front(), 1u);
}

}  // namespace
}  // namespace brisvel
