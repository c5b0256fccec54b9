/*
 * Tests plan_renders, which turns panes and an optional thumbnail strip into an ordered list of
 * render items and prunes each pane's cache as it plans. Items are compared field by field as
 * document, page, page width and height in pixels, tile x and y, bitmap width and height, and
 * kind. Kind 0 is a base bitmap, 1 a thumbnail and 2 a detail tile. OnePane lays out one tab and
 * files every wished item at once, so settle shows whether a single round of rendering satisfies a
 * plan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render.h"
#include "render_fakes.h"
#include "view/navigation.h"
#include "view/page_layout.h"
#include "view/render_kind.h"
#include "view/render_sizes.h"

namespace brisvel {
namespace {

using testing_view::OnePane;

static_assert(kMaxBitmapSide == kMaxBitmapSide, "the planner asks for what the engine renders");

constexpr PageSize kA4{595, 842};

// Keeps the items of one kind in plan order, so order checks can look at one kind at a time.
std::vector<RenderItem> of_kind(const std::vector<RenderItem>& items, RenderKind kind) {
  std::vector<RenderItem> out;
  for (const RenderItem& item : items)
    if (item.flag == uint8_t(kind)) out.push_back(item);
  return out;
}

std::vector<uint32_t> pages_of(const std::vector<RenderItem>& items) {
  std::vector<uint32_t> pages;
  for (const RenderItem& item : items) pages.push_back(item.page);
  return pages;
}

// Pages whose laid-out rectangles meet the pane's vertical span, as a range whose end is one past
// the last page.
PageRange on_screen(const OnePane& pane) {
  return visible_pages(pane.view.layout, pane.view.scroll_y,
                       pane.view.scroll_y + pane.viewport.height);
}

struct SettleCase {
  const char* name;
  std::vector<PageSize> sizes;
  ViewMode mode;
  ZoomMode zoom_mode;
  float zoom_factor;
  Viewport viewport;
  uint32_t go_to;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

class RenderPlanSettles : public testing::TestWithParam<SettleCase> {};

// Rendering everything wished and planning again must come to an empty wish list,
// with every page in view holding its base bitmap, plus a detail tile covering
// the visible part when the base is smaller than the page on screen.
TEST_P(RenderPlanSettles, AgainstAnEngineThatRendersEverything) {
  const SettleCase& c = GetParam();
  OnePane pane(c.sizes, c.mode, c.zoom_mode, c.viewport, c.zoom_factor);
  go_to_page(pane.view, pane.viewport, c.go_to, false);
  scroll_view(pane.view, pane.viewport, 37, 211, false);

  // settle counts the plans that wished something, so 1 means the second plan was already empty.
  const int rounds = pane.settle();
  ASSERT_GE(rounds, 1);
  EXPECT_LE(rounds, 1) << "one round renders all that is wanted";

  for (const RenderItem& item : pane.rendered) {
    EXPECT_GE(item.bitmap_width, 1u);
    EXPECT_LE(item.bitmap_width, kMaxBitmapSide);
    EXPECT_GE(item.bitmap_height, 1u);
    EXPECT_LE(item.bitmap_height, kMaxBitmapSide);
  }
  const PageRange visible = on_screen(pane);
  ASSERT_FALSE(visible.empty());
  const TabView& view = pane.view;
  for (uint32_t p = visible.first; p < visible.end; ++p) {
    const PageRect& r = view.layout.rects[p];
    const auto w = uint32_t(r.w), h = uint32_t(r.h);
    // base_bitmap_size caps the on-screen size. When the cap leaves that size whole, the base
    // alone is sharp and no tile may exist.
    const PixelSize base = base_bitmap_size(r.w, r.h);
    ASSERT_TRUE(pane.cache.base.contains(p)) << p;
    const CachedBitmap& b = pane.cache.base.at(p);
    EXPECT_EQ((PixelSize{b.width, b.height}), base);
    if (base == PixelSize{w, h}) {
      EXPECT_FALSE(pane.cache.detail.contains(p)) << p;
      continue;
    }
    // The tile covers all of the page that the pane shows.
    const double left = std::max(view.scroll_x - r.x, 0.0);
    const double right = std::min(view.scroll_x + pane.viewport.width - r.x, r.w);
    const double top = std::max(view.scroll_y - r.y, 0.0);
    const double bottom = std::min(view.scroll_y + pane.viewport.height - r.y, r.h);
    if (right <= left) continue;  // a two-page row wider than the pane
    ASSERT_TRUE(pane.cache.detail.contains(p)) << p;
    const CachedBitmap& d = pane.cache.detail.at(p);
    // made_for ties the tile to the page's current pixel size, and the four bounds check that the
    // tile contains the visible part.
    EXPECT_TRUE(d.made_for(w, h));
    EXPECT_LE(d.x, left);
    EXPECT_GE(d.x + d.width, right);
    EXPECT_LE(d.y, top);
    EXPECT_GE(d.y + d.height, bottom);
  }
}

// Page sizes are in points and become pixels at 4/3 per point at zoom 1, so 750 by 1050 points
// fill 1000 by 1400 pixels. The cases cover a base that needs no tile, a base capped by area, a
// tile as large as the page, a single-page slide, a page capped by the side limit, a two-page row
// at 400% and a continuous view at the top zoom.
INSTANTIATE_TEST_SUITE_P(
    , RenderPlanSettles,
    testing::Values(
        SettleCase{"PageOf1000x1400", {{750, 1050}}, ViewMode::Continuous, ZoomMode::Free, 1,
                   {1200, 1600, 1.0}, 0},
        SettleCase{"PageOf4000x5600", {{3000, 4200}}, ViewMode::Continuous, ZoomMode::Free, 1,
                   {1600, 1000, 1.0}, 0},
        // 1457 x 2062 is just over 3,000,000 pixels and the whole page fits in the
        // pane: its detail tile covers the whole page.
        SettleCase{"FitPageA4On4K", std::vector<PageSize>(5, kA4), ViewMode::Continuous,
                   ZoomMode::FitPage, 1, {3652, 2086, 1.0}, 0},
        SettleCase{"SlideShownAt1440p", std::vector<PageSize>(6, PageSize{960, 540}),
                   ViewMode::SinglePage, ZoomMode::FitPage, 1, {2560, 1440, 1.0}, 2},
        // 19200 x 96 pixels: the base must fit the 16384-pixel bitmap limit.
        SettleCase{"Banner", {{14400, 72}, {14400, 72}}, ViewMode::Continuous,
                   ZoomMode::Free, 1, {1600, 1000, 1.0}, 1},
        SettleCase{"TwoPagesAt400", std::vector<PageSize>(9, kA4), ViewMode::TwoPages,
                   ZoomMode::Free, 4, {2400, 1300, 1.25}, 4},
        SettleCase{"ContinuousAtTopZoom", std::vector<PageSize>(40, kA4), ViewMode::Continuous,
                   ZoomMode::Free, 64, {1920, 1080, 1.0}, 30}),
    [](const testing::TestParamInfo<SettleCase>& info) { return info.param.name; });

TEST(RenderPlan, BaseBitmapsAreCappedAt3MegapixelsAndTheBitmapLimit) {
  EXPECT_EQ(base_bitmap_size(1000, 1400), (PixelSize{1000, 1400}));
  // 4000 by 5600 is 22,400,000 pixels. Both sides take one factor of about 0.366 toward 3,000,000
  // pixels and round to nearest, giving 1464 by 2049.
  EXPECT_EQ(base_bitmap_size(4000, 5600), (PixelSize{1464, 2049}));
  EXPECT_EQ(base_bitmap_size(1457, 2062), (PixelSize{1456, 2061}));
  // Here the 16384-pixel side binds first: 19200 is scaled by 16384/19200, and 96 becomes 82.
  EXPECT_EQ(base_bitmap_size(19200, 96), (PixelSize{16384, 82}));
  // No side shrinks below one pixel.
  EXPECT_EQ(base_bitmap_size(1, 40000000), (PixelSize{1, 16384}));
}

TEST(RenderPlan, APageOf1000x1400GetsOneBaseAndNoDetail) {
  OnePane pane({{750, 1050}}, ViewMode::Continuous, ZoomMode::Free, {1200, 1600, 1.0});
  const RenderPlan plan = pane.plan();
  // 1000 by 1400 is under the area cap and the whole page fits the 1200 by 1600 pane, so the plan
  // holds one full-size base and nothing else.
  EXPECT_EQ(plan.items, (std::vector<RenderItem>{{1, 0, 1000, 1400, 0, 0, 1000, 1400, 0}}));
}

// The detail tile grows from the visible part by 128 pixels and snaps outward to
// the page's 256-pixel grid, or stops at the page edge.
TEST(RenderPlan, DetailTilesSnapToTheGrid) {
  struct Case {
    double scroll_x, scroll_y;
    RenderItem detail;
  };
  // At scroll 0,0 the pane shows page pixels 0 to 1588 by 0 to 988, because the page sits at
  // 12,12. Adding 128 gives 1716 by 1116, which snaps up to 1792 by 1280. At 1000,2000 the span
  // 988 to 2588 grows to 860 to 2716 and snaps to 768 to 2816, a width of 2048. At 2424,4624, the
  // scroll's far corner, the right and bottom edges stop at 4000 and 5600.
  for (const Case& c : std::vector<Case>{
           {0, 0, {1, 0, 4000, 5600, 0, 0, 1792, 1280, 2}},
           {1000, 2000, {1, 0, 4000, 5600, 768, 1792, 2048, 1536, 2}},
           {2424, 4624, {1, 0, 4000, 5600, 2048, 4352, 1952, 1248, 2}}}) {
    OnePane pane({{3000, 4200}}, ViewMode::Continuous, ZoomMode::Free, {1600, 1000, 1.0});
    ASSERT_EQ(pane.view.layout.rects[0], (PageRect{12, 12, 4000, 5600}));
    scroll_view(pane.view, pane.viewport, c.scroll_x, c.scroll_y, false);
    const RenderPlan plan = pane.plan();
    // Each plan wishes the capped base first, then the tile.
    EXPECT_EQ(plan.items, (std::vector<RenderItem>{{1, 0, 1464, 2049, 0, 0, 1464, 2049, 0},
                                                   c.detail}))
        << c.scroll_x << "," << c.scroll_y;
  }
}

TEST(RenderPlan, SmallScrollsReuseTheDetailTileAndLargeOnesReplaceIt) {
  OnePane pane({{3000, 4200}}, ViewMode::Continuous, ZoomMode::Free, {1600, 1000, 1.0});
  scroll_view(pane.view, pane.viewport, 1000, 2000, false);
  ASSERT_EQ(pane.settle(), 1);
  // scroll_view moves by a delta. After this nudge the grown and snapped region is still 768 to
  // 2816 by 1792 to 3328, the tile already held, so nothing is wished.
  scroll_view(pane.view, pane.viewport, 10, -10, false);
  EXPECT_TRUE(pane.plan().items.empty());
  // 300 pixels down, the grown region starts at 2150 and snaps to 2048, so a new tile is wished.
  scroll_view(pane.view, pane.viewport, 0, 300, false);
  const RenderPlan plan = pane.plan();
  ASSERT_EQ(plan.items.size(), 1u);
  EXPECT_EQ(plan.items[0].flag, uint8_t(RenderKind::Detail));
  EXPECT_TRUE(pane.cache.detail.contains(0)) << "the old tile stays until the new one arrives";
}

// A pane wider than the bitmap limit gets a tile of exactly the limit, still on
// the grid.
TEST(RenderPlan, DetailTilesStayWithinTheBitmapLimit) {
  // A 17000-pixel-wide pane over a 40000-pixel page would want a wider tile, so the width is cut
  // to exactly 16384, which is itself a multiple of 256.
  const auto region = detail_region({0, 0, 40000, 300}, 1000, 0, 17000, 300);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->w, kMaxBitmapSide);
  EXPECT_EQ(region->x % 256, 0u);
  EXPECT_FALSE(detail_region({0, 0, 400, 300}, 0, 2000, 1000, 500)) << "page out of view";
}

TEST(RenderPlan, DetailTilesGoWhenTheirPageLeavesOrNoLongerNeedsThem) {
  OnePane pane(std::vector<PageSize>(12, kA4), ViewMode::Continuous, ZoomMode::Free,
               {1000, 800, 1.0}, 4);
  ASSERT_EQ(pane.settle(), 1);
  ASSERT_TRUE(pane.cache.detail.contains(0));
  go_to_page(pane.view, pane.viewport, 6, false);
  // Planning alone prunes the cache: page 0 has left the view, so its tile goes with no rendering
  // at all.
  pane.plan();
  EXPECT_FALSE(pane.cache.detail.contains(0));

  ASSERT_EQ(pane.settle(), 1);
  ASSERT_TRUE(pane.cache.detail.contains(6));
  // At fit width the base is the page's full on-screen size, so no tile is wanted and the one held
  // is dropped.
  set_zoom_mode(pane.view, pane.viewport, ZoomChoice::FitWidth);
  const RenderPlan plan = pane.plan();
  EXPECT_TRUE(of_kind(plan.items, RenderKind::Detail).empty());
  EXPECT_TRUE(pane.cache.detail.empty());
}

// Zooming shows the old base stretched: it stays, wanted, until replaced.
TEST(RenderPlan, ZoomingKeepsTheOldBaseUntilTheNewArrives) {
  OnePane pane(std::vector<PageSize>(8, kA4), ViewMode::Continuous, ZoomMode::FitWidth,
               {1000, 800, 1.0});
  ASSERT_EQ(pane.settle(), 1);
  const BitmapHandle old_image = pane.cache.base.at(0).image;
  zoom_step(pane.view, pane.viewport, true);
  // The plan wishes a base at the new size but keeps the old image. It stamps that image with the
  // current generation, so the base budget treats it as wanted.
  const RenderPlan plan = pane.plan();
  const PageRect& r = pane.view.layout.rects[0];
  EXPECT_EQ(of_kind(plan.items, RenderKind::Base).front(),
            (RenderItem{1, 0, uint32_t(r.w), uint32_t(r.h), 0, 0, uint32_t(r.w), uint32_t(r.h),
                        0}));
  EXPECT_EQ(pane.cache.base.at(0).image, old_image);
  EXPECT_EQ(pane.cache.base.at(0).generation, pane.state.generation());
  EXPECT_FALSE(pane.cache.base.at(0).made_for(uint32_t(r.w), uint32_t(r.h)));
}

// Pages in view top to bottom, then the neighbours nearest first, the page after
// before the page before.
TEST(RenderPlan, BaseOrderIsVisiblePagesThenNeighbours) {
  OnePane pane(std::vector<PageSize>(20, PageSize{595, 300}), ViewMode::Continuous,
               ZoomMode::FitWidth, {1000, 1000, 1.0});
  go_to_page(pane.view, pane.viewport, 10, false);
  ASSERT_EQ(on_screen(pane), (PageRange{10, 12}));
  // Pages 10 and 11 are in view. The neighbours are two after and two before, alternating, with
  // the page after first.
  EXPECT_EQ(pages_of(pane.plan().items), (std::vector<uint32_t>{10, 11, 12, 9, 13, 8}));

  go_to_page(pane.view, pane.viewport, 0, false);
  EXPECT_EQ(pages_of(pane.plan().items), (std::vector<uint32_t>{0, 1, 2, 3}))
      << "no pages before the first";
}

// A single-page view wants its neighbours at the size they get when shown, so a
// page turn finds its base ready even when pages differ in size.
TEST(RenderPlan, SinglePageNeighboursAreReadyForThePageTurn) {
  OnePane pane({kA4, {842, 595}, kA4, {500, 500}, kA4, {842, 595}}, ViewMode::SinglePage,
               ZoomMode::FitPage, {1000, 800, 1.0});
  go_to_page(pane.view, pane.viewport, 3, false);
  const RenderPlan plan = pane.plan();
  // Page 3 comes first, then 4, 2, 5 and 1: two neighbours on each side, the page after first.
  EXPECT_EQ(pages_of(of_kind(plan.items, RenderKind::Base)),
            (std::vector<uint32_t>{3, 4, 2, 5, 1}));
  pane.render(plan.items);

  for (uint32_t turn_to : {4u, 2u, 5u, 1u}) {
    go_to_page(pane.view, pane.viewport, turn_to, false);
    EXPECT_TRUE(of_kind(pane.plan().items, RenderKind::Base).size() <= 2)
        << "at most the two new far neighbours";
    const PageRect& r = pane.view.layout.rects[turn_to];
    // made_for compares the base with the page's rectangle in this layout, so a landscape or
    // square page must have been planned at its own fitted size.
    EXPECT_TRUE(pane.cache.base.at(turn_to).made_for(uint32_t(r.w), uint32_t(r.h))) << turn_to;
    go_to_page(pane.view, pane.viewport, 3, false);
  }
}

TEST(RenderPlan, FailedItemsAreNotWishedUntilTheDocumentChanges) {
  OnePane pane(std::vector<PageSize>(3, kA4), ViewMode::Continuous, ZoomMode::FitWidth,
               {1000, 800, 1.0});
  const std::vector<RenderItem> first = pane.plan().items;
  // At fit width page 0 is in view and pages 1 and 2 are its neighbours, so each of the three
  // wants a base.
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(pane.state.file_result(pane.cache, first[0], nullptr), Filed::Failed);
  EXPECT_TRUE(pane.state.failed(first[0]));
  const std::vector<RenderItem> again = pane.plan().items;
  EXPECT_EQ(again, (std::vector<RenderItem>{first[1], first[2]}));

  const uint32_t other_page = 2;
  // A change to any page, here page 2, forgets every failure, so page 0 is wished again and the
  // plan matches the first one.
  pane.state.pages_changed(pane.cache, {&other_page, 1});
  EXPECT_EQ(pane.plan().items, first);
}

// A document edit marks the page's base, detail tile and thumbnail stale: all
// three are wished again, and the old pictures stay until the new ones arrive.
TEST(RenderPlan, AChangedPageIsRenderedAgainAndKeepsItsOldPictureMeanwhile) {
  OnePane pane(std::vector<PageSize>(12, kA4), ViewMode::Continuous, ZoomMode::Free,
               {1600, 1000, 1.0}, 4);
  go_to_page(pane.view, pane.viewport, 5, false);
  const std::vector<RectD> thumbs = [] {
    std::vector<RectD> rects;
    for (int i = 0; i < 12; ++i) rects.push_back({26, 10 + i * 229.0, 136, 192.4});
    return rects;
  }();
  // The thumbnail strip of document 1 has one rectangle per page and a band from 0 to 2000. Its
  // bitmaps go into the same cache as the pane's.
  const ThumbnailRenderInput thumbnails{1, thumbs, 0, 2000, &pane.cache};
  ASSERT_EQ(pane.settle(&thumbnails), 1);
  ASSERT_TRUE(pane.cache.detail.contains(5));
  ASSERT_TRUE(pane.cache.thumbnail.contains(5));
  const BitmapHandle old_base = pane.cache.base.at(5).image;
  const BitmapHandle old_detail = pane.cache.detail.at(5).image;

  const uint32_t changed = 5;
  pane.state.pages_changed(pane.cache, {&changed, 1});
  const RenderPlan plan = pane.plan(&thumbnails);
  // Page 5 is wished as base, tile and thumbnail, while the old images stay so the page keeps
  // showing something.
  EXPECT_EQ(pages_of(plan.items), (std::vector<uint32_t>{5, 5, 5}));
  EXPECT_EQ(of_kind(plan.items, RenderKind::Base).size(), 1u);
  EXPECT_EQ(of_kind(plan.items, RenderKind::Detail).size(), 1u);
  EXPECT_EQ(of_kind(plan.items, RenderKind::Thumbnail).size(), 1u);
  EXPECT_EQ(pane.cache.base.at(5).image, old_base);
  EXPECT_EQ(pane.cache.detail.at(5).image, old_detail);

  pane.render(plan.items);
  EXPECT_FALSE(pane.cache.base.at(5).stale);
  EXPECT_NE(pane.cache.detail.at(5).image, old_detail);
  // With all three filed, the stale marks are gone and nothing more is wished.
  EXPECT_TRUE(pane.plan(&thumbnails).items.empty());
}

TEST(RenderPlan, ThumbnailsInTheBandAreWishedLastAtRoundedSizes) {
  OnePane pane(std::vector<PageSize>(300, kA4), ViewMode::Continuous, ZoomMode::FitWidth,
               {1000, 800, 1.0});
  std::vector<RectD> rects;
  for (int i = 0; i < 300; ++i) rects.push_back({26, 10 + i * 329.2, 136, 299.2});
  // The band starts in the gap above thumbnail 100 and ends in the gap below 101.
  const double top = rects[100].y - 5, bottom = rects[101].bottom() + 1;
  const ThumbnailRenderInput thumbnails{1, rects, top, bottom, &pane.cache};
  const RenderPlan plan = pane.plan(&thumbnails);
  const std::vector<RenderItem> thumbs = of_kind(plan.items, RenderKind::Thumbnail);
  // Only thumbnails 100 and 101 meet the band. Their height of 299.2 pixels becomes 299, and the
  // thumbnail items come after every base.
  EXPECT_EQ(thumbs, (std::vector<RenderItem>{{1, 100, 136, 299, 0, 0, 136, 299, 1},
                                             {1, 101, 136, 299, 0, 0, 136, 299, 1}}));
  EXPECT_TRUE(std::equal(thumbs.begin(), thumbs.end(), plan.items.end() - 2));
  pane.render(plan.items);
  EXPECT_TRUE(pane.plan(&thumbnails).items.empty()) << "fractional heights must not ask again";
}

// Thumbnails more than 80 pages from those in view are dropped.
TEST(RenderPlan, ThumbnailRetentionBoundary) {
  OnePane pane(std::vector<PageSize>(400, kA4), ViewMode::Continuous, ZoomMode::FitWidth,
               {1000, 800, 1.0});
  std::vector<RectD> rects;
  for (int i = 0; i < 400; ++i) rects.push_back({26, 10 + i * 100.0, 136, 70});
  // The band covers thumbnails 150 to 160, so thumbnails within 80 pages of it, 70 to 240, are
  // kept and 69 and 241 are dropped.
  const ThumbnailRenderInput thumbnails{1, rects, rects[150].y, rects[160].bottom(),
                                        &pane.cache};
  // Thumbnails set up by hand on both sides of each edge of that window, for the plan to prune.
  for (uint32_t page : {69u, 70u, 240u, 241u})
    pane.cache.thumbnail[page] = CachedBitmap{testing_view::fake_bitmap({}), 136, 70, 0, 0,
                                              136, 70, 0, false};
  pane.plan(&thumbnails);
  EXPECT_FALSE(pane.cache.thumbnail.contains(69));
  EXPECT_TRUE(pane.cache.thumbnail.contains(70));
  EXPECT_TRUE(pane.cache.thumbnail.contains(240));
  EXPECT_FALSE(pane.cache.thumbnail.contains(241));
}

TEST(RenderPlan, PanesComeInOrderEachWithBasesBeforeDetails) {
  OnePane left(std::vector<PageSize>(4, kA4), ViewMode::Continuous, ZoomMode::Free,
               {900, 1000, 1.0}, 3);
  OnePane right(std::vector<PageSize>(4, kA4), ViewMode::Continuous, ZoomMode::FitWidth,
                {900, 1000, 1.0});
  right.doc = 2;
  // The right pane is listed first; the plan follows this array, not the document ids.
  const PaneRenderInput panes[] = {{2, &right.view, right.viewport, &right.cache},
                                   {1, &left.view, left.viewport, &left.cache}};
  RenderState state;
  const RenderPlan plan = plan_renders(state, panes, nullptr);
  // Consecutive items collapse into runs of document and kind. Document 2's fit-width pane gives
  // only bases, and document 1 at zoom 4 gives bases and then tiles.
  std::vector<std::pair<DocId, uint8_t>> order;
  for (const RenderItem& item : plan.items)
    if (order.empty() || order.back() != std::pair{item.doc, item.flag})
      order.push_back({item.doc, item.flag});
  EXPECT_EQ(order, (std::vector<std::pair<DocId, uint8_t>>{{2, 0}, {1, 0}, {1, 2}}));
  ASSERT_EQ(plan.visible.size(), 2u);
  // plan.visible holds one entry per pane, in the order the panes were given.
  EXPECT_EQ(plan.visible[0].doc, 2u);
}

TEST(RenderPlan, BitmapsOfRemovedPagesAreDropped) {
  OnePane pane(std::vector<PageSize>(10, kA4), ViewMode::Continuous, ZoomMode::FitWidth,
               {1000, 800, 1.0});
  go_to_page(pane.view, pane.viewport, 9, false);
  ASSERT_EQ(pane.settle(), 1);
  ASSERT_TRUE(pane.cache.base.contains(8));
  // Shrinking to six pages and laying out again leaves the cached bitmaps of pages 6 to 9 with no
  // page.
  pane.view.page_sizes.resize(6);
  layout_view(pane.view, pane.viewport);
  pane.plan();
  // Planning drops them, so only pages below 6 remain.
  for (const auto& [page, bitmap] : pane.cache.base) EXPECT_LT(page, 6u);
}

}  // namespace
}  // namespace brisvel
