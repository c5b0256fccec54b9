/*
 * Tests how render results are filed into a tab's cache, how failures are remembered and
 * forgotten, how base bitmaps are evicted across tabs to a byte budget, and which pages keep their
 * extracted text. Results reach the cache through RenderState::file_result, which files each
 * result by the item's kind and stamps it with the current plan generation. enforce_base_budget
 * then drops base bitmaps by that generation, oldest first, and spares those of the generation
 * passed as current.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render_fakes.h"
#include "view/base_budget.h"
#include "view/page_text_retention.h"
#include "view/render_state.h"

namespace brisvel {
namespace {

using testing_view::fake_bitmap;

constexpr uint64_t kMiB = 1024 * 1024;

// A whole-page, non-stale bitmap of w by h pixels, whose generation stands for the plan that last
// wanted it.
CachedBitmap bitmap(uint32_t w, uint32_t h, uint64_t generation) {
  return CachedBitmap{fake_bitmap({}), w, h, 0, 0, w, h, generation, false};
}

// A detail tile that covers its whole page has the shape of a base bitmap; it
// must still be filed as a detail tile, or base and tile replace each other for ever.
TEST(FileResult, ByKindNotByShape) {
  RenderState state;
  TabRenderCache cache;
  const RenderItem whole_page_tile{1, 0, 1457, 2062, 0, 0, 1457, 2062,
                                   uint8_t(RenderKind::Detail)};
  EXPECT_EQ(state.file_result(cache, whole_page_tile, fake_bitmap(whole_page_tile)),
            Filed::Detail);
  EXPECT_TRUE(cache.base.empty());
  ASSERT_TRUE(cache.detail.contains(0));
  EXPECT_TRUE(cache.detail.at(0).fulfils(whole_page_tile));

  const RenderItem thumb{1, 3, 136, 192, 0, 0, 136, 192, uint8_t(RenderKind::Thumbnail)};
  EXPECT_EQ(state.file_result(cache, thumb, fake_bitmap(thumb)), Filed::Thumbnail);
  EXPECT_TRUE(cache.thumbnail.contains(3));

  // Kind 9 matches no RenderKind, so the result is dropped whether or not a bitmap came with it,
  // and it is not recorded as a failure either.
  const RenderItem unknown{1, 4, 10, 10, 0, 0, 10, 10, 9};
  EXPECT_EQ(state.file_result(cache, unknown, fake_bitmap(unknown)), Filed::Ignored);
  EXPECT_EQ(state.file_result(cache, unknown, nullptr), Filed::Ignored);
  EXPECT_FALSE(state.failed(unknown));
  // Only the whole-page tile and the thumbnail were filed.
  EXPECT_EQ(cache.base.size() + cache.detail.size() + cache.thumbnail.size(), 2u);
}

// The painter asks whether a page's whole-page render failed, whatever size it was
// asked at; a failed thumbnail or tile, or another document's page, is not that.
TEST(FileResult, ABaseThatFailedIsKnownByDocumentAndPageUntilAChange) {
  RenderState state;
  TabRenderCache cache;
  const RenderItem base{1, 2, 100, 140, 0, 0, 100, 140, uint8_t(RenderKind::Base)};
  const RenderItem thumb{1, 3, 50, 70, 0, 0, 50, 70, uint8_t(RenderKind::Thumbnail)};
  const RenderItem tile{1, 4, 3000, 4200, 0, 0, 1024, 768, uint8_t(RenderKind::Detail)};
  // A null bitmap files each of the three items as a failure.
  for (const RenderItem& item : {base, thumb, tile}) state.file_result(cache, item, nullptr);
  EXPECT_TRUE(state.base_failed(1, 2));
  EXPECT_FALSE(state.base_failed(2, 2)) << "another document";
  EXPECT_FALSE(state.base_failed(1, 3)) << "only the thumbnail failed";
  EXPECT_FALSE(state.base_failed(1, 4)) << "only a detail tile failed";
  // A change to all pages forgets every recorded failure.
  state.all_pages_changed(cache);
  EXPECT_FALSE(state.base_failed(1, 2));

  const RenderItem other{2, 2, 100, 140, 0, 0, 100, 140, uint8_t(RenderKind::Base)};
  for (const RenderItem& item : {base, other}) state.file_result(cache, item, nullptr);
  state.document_closed(1);
  EXPECT_FALSE(state.failed(base));
  EXPECT_TRUE(state.failed(other)) << "only the closed document's failures go";
}

TEST(FileResult, ResultsAreStampedWithTheCurrentPlan) {
  RenderState state;
  TabRenderCache cache;
  // Each begin_plan advances the generation by one, so two calls on a fresh state stamp 2.
  state.begin_plan();
  state.begin_plan();
  // Flag 0 is RenderKind::Base, so the bitmap lands in cache.base under page 2.
  const RenderItem base{1, 2, 100, 140, 0, 0, 100, 140, 0};
  state.file_result(cache, base, fake_bitmap(base));
  EXPECT_EQ(cache.base.at(2).generation, 2u);
}

TEST(FileResult, OnlyAWholeBufferMakesABitmap) {
  PageRendered event;
  event.item = {1, 0, 4, 3, 0, 0, 4, 3, 0};
  EXPECT_FALSE(has_bitmap(event)) << "the engine's answer for an item it could not render";
  // 4 by 3 pixels at 4 bytes each need exactly 48 bytes; one byte short makes no bitmap.
  event.pixels.assign(4 * 3 * 4, 0xFF);
  EXPECT_TRUE(has_bitmap(event));
  event.pixels.pop_back();
  EXPECT_FALSE(has_bitmap(event));
}

class BaseBudget : public testing::Test {
 protected:
  // 1000 x 1000 bitmaps: 4,000,000 bytes each.
  void SetUp() override {
    // Generations order the bitmaps by when a plan last wanted them. Page 2 of both tabs carries
    // 6, the generation the tests pass as current.
    a.base[0] = bitmap(1000, 1000, 1);
    a.base[1] = bitmap(1000, 1000, 4);
    a.base[2] = bitmap(1000, 1000, 6);
    b.base[0] = bitmap(1000, 1000, 2);
    b.base[1] = bitmap(1000, 1000, 3);
    b.base[2] = bitmap(1000, 1000, 6);
  }
  TabRenderCache a, b;
  TabRenderCache* caches[2] = {&a, &b};
};

TEST_F(BaseBudget, DropsTheLeastRecentlyWantedAcrossTabs) {
  // 24,000,000 bytes against a budget of 12,000,000: generations 1, 2 and 3 go, oldest first
  // across both tabs, which leaves a[1], a[2] and b[2].
  EXPECT_EQ(enforce_base_budget(caches, 6, 12'000'000), 3u);
  EXPECT_EQ(base_bytes(caches), 12'000'000u);
  EXPECT_TRUE(a.base.contains(1));
  EXPECT_FALSE(a.base.contains(0));
  EXPECT_FALSE(b.base.contains(0));
  EXPECT_FALSE(b.base.contains(1));
}

// The bitmaps the current plan wants stay even above the budget.
TEST_F(BaseBudget, StopsAtWhatIsOnScreen) {
  // A 1-byte budget drops the four bitmaps older than generation 6. It stops with the two current
  // ones, 8,000,000 bytes, still over budget.
  EXPECT_EQ(enforce_base_budget(caches, 6, 1), 4u);
  EXPECT_TRUE(a.base.contains(2));
  EXPECT_TRUE(b.base.contains(2));
  EXPECT_EQ(base_bytes(caches), 8'000'000u);
}

TEST_F(BaseBudget, OnlyBaseBitmapsCountAndStaleOnesAtTheirRealSize) {
  a.detail[0] = bitmap(16384, 16384, 1);
  b.thumbnail[0] = bitmap(16384, 16384, 1);
  const uint32_t page = 0;
  RenderState state;
  state.pages_changed(a, {&page, 1});
  ASSERT_TRUE(a.base.at(0).stale);
  // The 16384-square detail and thumbnail bitmaps add nothing; the six base bitmaps, the stale one
  // included, make 24,000,000.
  EXPECT_EQ(base_bytes(caches), 24'000'000u);
  EXPECT_EQ(enforce_base_budget(caches, 6, 24'000'000), 0u);
  // One byte under the total evicts the oldest bitmap, the stale a[0] at generation 1.
  EXPECT_EQ(enforce_base_budget(caches, 6, 23'999'999), 1u);
  EXPECT_FALSE(a.base.contains(0));
}

TEST_F(BaseBudget, TheDefaultIs384MiB) {
  EXPECT_EQ(kBaseBudgetBytes, 384 * kMiB);
  // 100 bitmaps of 4,000,000 bytes fit in 402,653,184 bytes; 101 do not.
  TabRenderCache big;
  for (uint32_t p = 0; p < 101; ++p) big.base[p] = bitmap(1000, 1000, p + 1);
  TabRenderCache* only[] = {&big};
  // Current generation 1000 protects none of them. 101 bitmaps make 404,000,000 bytes, and
  // dropping page 0 at generation 1 brings the total to 400,000,000.
  EXPECT_EQ(enforce_base_budget(only, 1000), 1u);
  EXPECT_EQ(big.base.size(), 100u);
  EXPECT_FALSE(big.base.contains(0));
}

TEST(PageTextRetention, KeepsThirtyPagesEitherSideAndTheSelection) {
  // The range's end is exclusive: pages 100 to 102 are in view, so text is kept for pages 70 to
  // 132.
  const PageRange visible{100, 103};
  struct Case {
    uint32_t page;
    bool kept;
  };
  for (const Case& c : std::vector<Case>{{69, false}, {70, true}, {101, true}, {132, true},
                                         {133, false}}) {
    EXPECT_EQ(keep_page_text(c.page, visible, std::nullopt), c.kept) << c.page;
  }
  // The selection span is inclusive at both ends and is kept whole even though the view is far
  // from it.
  const PageSpan selection{10, 90};
  const PageRange far{200, 203};
  for (const Case& c : std::vector<Case>{{9, false}, {10, true}, {50, true}, {90, true},
                                         {91, false}, {170, true}}) {
    // Page 170 is 30 pages before the far view's first page, so the window still holds it.
    EXPECT_EQ(keep_page_text(c.page, far, selection), c.kept) << c.page;
  }
}

TEST(PageTextRetention, RequestsEachMissingPageOnce) {
  std::unordered_set<uint32_t> requested{5};
  const auto held = [](uint32_t page) { return page == 3; };
  // Pages 2 to 6 are in range. Page 3 is held and page 5 was already requested, so 2, 4 and 6 are
  // asked for and added to the set, and a repeat call asks for nothing.
  EXPECT_EQ(page_text_requests({2, 7}, held, requested), (std::vector<uint32_t>{2, 4, 6}));
  EXPECT_TRUE(page_text_requests({2, 7}, held, requested).empty());
  EXPECT_EQ(requested, (std::unordered_set<uint32_t>{2, 4, 5, 6}));
}

}  // namespace
}  // namespace brisvel
