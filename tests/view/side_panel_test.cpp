/*
 * Checks the side panel's pure helpers: the stored setting behind SidePanelMode, the layout of
 * page thumbnails, and which thumbnail or bookmark row lies at a given y. It also covers the
 * clamped and revealing scroll, and thumbnail drag-and-drop: drop gap, target, bar position and
 * autoscroll. Every helper takes the UI scale; most cases use 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "view/side_panel.h"

namespace brisvel {
namespace {

// 1 and 2 name Pages and Bookmarks. 0 and any unknown value, such as 3 or -1, fall back to Hidden.
// The second loop checks that each mode survives side_setting_value followed by
// side_mode_from_setting.
TEST(SidePanel, SettingMapsModesBothWays) {
  struct Case {
    long long value;
    SidePanelMode mode;
  } cases[] = {{1, SidePanelMode::Pages}, {2, SidePanelMode::Bookmarks}, {0, SidePanelMode::Hidden},
               {3, SidePanelMode::Hidden}, {-1, SidePanelMode::Hidden}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(side_mode_from_setting(c.value), c.mode);
  }
  for (SidePanelMode mode : {SidePanelMode::Pages, SidePanelMode::Bookmarks, SidePanelMode::Hidden})
    EXPECT_EQ(side_mode_from_setting(side_setting_value(mode)), mode);
}

// A 188-wide panel gives a 136-wide slot at x 26. For A4, 136 × 842 / 595 ≈ 192.46, which is
// expected as 192. A tall page keeps height 299.2 and gets width 30, centred at 26 + (136 - 30) /
// 2 = 79. Heights stop at 20 and widths at 8.
TEST(SidePanel, ThumbnailRectanglesFollowThePageShape) {
  struct Case {
    const char* name;
    double s;
    PageSize page;
    RectD rect;
  } cases[] = {
      {"A4", 1, {595, 842}, {26, 10, 136, 192}},
      {"very tall: height held, width by aspect", 1, {100, 1000}, {79, 10, 30, 299.2}},
      {"very wide: at least 20 high", 1, {2000, 100}, {26, 10, 136, 20}},
      {"a thread of a page: at least 8 wide", 1, {1, 5000}, {90, 10, 8, 299.2}},
      {"empty page sizes do not divide by zero", 1, {0, 0}, {26, 10, 136, 20}},
      {"scale 2", 2, {612, 792}, {52, 20, 272, 352}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PageSize> pages{c.page};
    const ThumbLayout layout = layout_thumbnails(pages, dip_px(188, c.s), c.s);
    ASSERT_EQ(layout.rects.size(), 1u);
    EXPECT_DOUBLE_EQ(layout.rects[0].x, c.rect.x);
    EXPECT_DOUBLE_EQ(layout.rects[0].y, c.rect.y);
    EXPECT_DOUBLE_EQ(layout.rects[0].w, c.rect.w);
    EXPECT_NEAR(layout.rects[0].h, c.rect.h, 1e-9);
    // The content ends 30 dip below the single thumbnail's bottom.
    EXPECT_NEAR(layout.content_height, c.rect.y + c.rect.h + dip_px(30, c.s), 1e-9);
  }
}

// Three A4 pages at scale 1: thumbnails at y 10, 232, 454, each 192 high.
ThumbLayout three_pages() {
  const std::vector<PageSize> pages(3, PageSize{595, 842});
  return layout_thumbnails(pages, 188, 1);
}

// Each thumbnail's zone starts 6 above it and spans the 222-pixel pitch: 4 to 226, 226 to 448, and
// 448 to 670. Bookmark rows are 28 high from y 6, so three rows end at 90, and the content height
// is 12 + 84.
TEST(SidePanel, PointsInTheListNameThumbnailsAndRows) {
  const ThumbLayout layout = three_pages();
  ASSERT_EQ(layout.rects[1].y, 232);
  struct Case {
    double y;
    std::optional<uint32_t> page;
  } thumbs[] = {{3, std::nullopt}, {4, 0},   {10, 0},   {225.9, 0}, {226, 1},
                {447.9, 1},        {448, 2}, {669.9, 2}, {670, std::nullopt}};
  for (const Case& c : thumbs) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(thumbnail_at(layout, c.y, 1), c.page);
  }
  struct Row {
    double y;
    std::optional<size_t> row;
  } rows[] = {{5.9, std::nullopt}, {6, 0}, {33.9, 0}, {34, 1}, {89.9, 2}, {90, std::nullopt}};
  for (const Row& c : rows) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(bookmark_row_at(c.y, 3, 1), c.row);
  }
  EXPECT_EQ(bookmarks_content_height(3, 1), 12 + 3 * 28);
}

// The scroll stays within 0 .. content - list and falls on whole pixels (250.4 gives 250). It is 0
// when the content fits in the list.
TEST(SidePanel, ScrollIsClampedAndFollowsTheCurrentPage) {
  // Content 1000, list 300: the scroll runs from 0 to 700.
  struct Clamp {
    double scroll, content, list, want;
  } clamps[] = {{-5, 1000, 300, 0}, {800, 1000, 300, 700}, {250.4, 1000, 300, 250},
                {100, 200, 300, 0}};
  for (const Clamp& c : clamps) {
    SCOPED_TRACE(c.scroll);
    EXPECT_EQ(clamp_side_scroll(c.scroll, c.content, c.list), c.want);
  }
  // A window that shrinks leaves a scroll past the end: clamping brings it back.
  EXPECT_EQ(clamp_side_scroll(700, 1000, 600), 400);

  // A thumbnail outside the list is brought a third of the way down: 900 - 300 / 3 = 800, and 100
  // - 100 = 0. One fully in view, with room for its number, leaves the scroll at 500. The last
  // case is clamped to 3000 - 300 = 2700.
  const RectD below{26, 900, 136, 192};
  EXPECT_EQ(reveal_current_thumbnail(0, below, 3000, 300, 1), 800);  // y - A/3
  const RectD above{26, 100, 136, 192};
  EXPECT_EQ(reveal_current_thumbnail(500, above, 3000, 300, 1), 0);  // 100 - 100
  const RectD shown{26, 550, 136, 192};
  EXPECT_EQ(reveal_current_thumbnail(500, shown, 3000, 300, 1), 500);
  // Too little room below for its number: it is revealed.
  EXPECT_EQ(reveal_current_thumbnail(500, {26, 550, 136, 220}, 3000, 300, 1), 450);
  // Near the end the reveal stops at the content's end.
  EXPECT_EQ(reveal_current_thumbnail(0, {26, 2900, 136, 90}, 3000, 300, 1), 2700);
}

// drop_gap counts the middles strictly above y, so 106 is gap 0 and 106.5 is gap 1. drop_target
// gives nothing for the two gaps touching the page (from and from + 1). Otherwise it gives gap - 1
// when moving down and gap when moving up.
TEST(SidePanel, DropsMapToMovesAndBars) {
  const ThumbLayout layout = three_pages();  // middles at 106, 328, 550
  struct Gap {
    double y;
    uint32_t gap;
  } gaps[] = {{0, 0}, {106, 0}, {106.5, 1}, {400, 2}, {551, 3}, {5000, 3}};
  for (const Gap& c : gaps) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(drop_gap(layout, c.y), c.gap);
  }
  struct Drop {
    uint32_t from, gap;
    std::optional<uint32_t> to;
  } drops[] = {{1, 1, std::nullopt}, {1, 2, std::nullopt}, {1, 3, 2}, {1, 0, 0},
               {0, 3, 2},            {2, 0, 0},             {0, 0, std::nullopt}};
  for (const Drop& c : drops) {
    SCOPED_TRACE(testing::Message() << c.from << " into " << c.gap);
    EXPECT_EQ(drop_target(c.from, c.gap), c.to);
  }
  // The bar sits 16 above the thumbnail after the gap, or, for the end gap, 24 below the last
  // thumbnail's bottom.
  EXPECT_EQ(drop_bar_y(layout, 0, 1), 10 - 16);
  EXPECT_EQ(drop_bar_y(layout, 2, 1), 454 - 16);
  EXPECT_EQ(drop_bar_y(layout, 3, 1), 454 + 192 + 24);

  // A drag starts only past 6 pixels of movement: 6 does not start one, 6.5 does. Autoscroll is
  // -30 at 110 near 100, 30 at 790 near 800, and 0 in between.
  EXPECT_FALSE(drag_started(100, 106, 1));
  EXPECT_TRUE(drag_started(100, 93.5, 1));
  EXPECT_EQ(drag_autoscroll(110, 100, 800, 1), -30);
  EXPECT_EQ(drag_autoscroll(400, 100, 800, 1), 0);
  EXPECT_EQ(drag_autoscroll(790, 100, 800, 1), 30);
}

}  // namespace
}  // namespace brisvel
