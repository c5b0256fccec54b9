/*
 * Drives PageCache through a scripted PageCacheOps that hands out fake page handles, counts loads
 * and closes, and logs each close by page index. The tests check the capacity limit and
 * least-recently-used eviction, that pinned pages stay, that the cache closes what it still holds
 * when cleared or destroyed, and that a failed load leaves nothing cached.
 */
#include "engine/page_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace brisvel {
namespace {

// Index 0 maps to 16 and index 2 to 48, so every handle is non-null and distinct; close turns a
// handle back into its index by dividing by 16 and subtracting 1.
FPDF_PAGE fake_page(uint32_t index) {
  return reinterpret_cast<FPDF_PAGE>(static_cast<uintptr_t>(index + 1) * 16);
}

class RecordingOps : public PageCacheOps {
 public:
  std::vector<std::string> calls;
  std::set<uint32_t> pinned_pages;
  std::set<uint32_t> unloadable;
  int loads = 0, closes = 0;

  FPDF_PAGE load(uint32_t index) override {
    if (unloadable.count(index)) return nullptr;
    ++loads;
    return fake_page(index);
  }
  void close(FPDF_PAGE page) override {
    ++closes;
    // The form hook must come before the close of the same page.
    calls.push_back("before-close " + std::to_string(reinterpret_cast<uintptr_t>(page) / 16 - 1));
  }
  bool pinned(uint32_t index) const override { return pinned_pages.count(index) > 0; }
};

TEST(PageCache, ScrollingKeepsTwelveAndEvictsTheLeastRecentlyUsed) {
  RecordingOps ops;
  PageCache cache(ops);
  for (uint32_t p = 0; p < 30; ++p) {
    EXPECT_EQ(cache.get(p), fake_page(p));
    EXPECT_LE(cache.size(), PageCache::kCapacity);
  }
  // Thirty loads for thirty distinct pages means no page was loaded twice, and pages 18 to 29 are
  // the twelve left.
  EXPECT_EQ(ops.loads, 30);
  // Touching page 18 (the oldest left) makes page 19 the next to go.
  cache.get(18);
  EXPECT_EQ(ops.loads, 30);
  cache.get(40);
  EXPECT_EQ(ops.calls.back(), "before-close 19");
  const auto order = cache.indices();
  // indices() runs from least to most recently used, here 20 up to 29, then 18, then 40.
  EXPECT_EQ(order.front(), 20u);
  EXPECT_EQ(order.back(), 40u);
  cache.close_all();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(ops.loads, ops.closes);
}

TEST(PageCache, PinnedPagesAreNeverEvicted) {
  RecordingOps ops;
  PageCache cache(ops);
  for (uint32_t p = 0; p < 12; ++p) ops.pinned_pages.insert(p);
  for (uint32_t p = 0; p < 12; ++p) cache.get(p);
  cache.get(12);
  EXPECT_EQ(cache.size(), 13u);
  EXPECT_EQ(ops.closes, 0);
  // With one page unpinned, it is the one that goes.
  ops.pinned_pages.erase(5);
  cache.get(13);
  EXPECT_EQ(ops.calls, std::vector<std::string>{"before-close 5"});
}

TEST(PageCache, ClosesEveryPageItStillHoldsAtItsEnd) {
  RecordingOps ops;
  {
    PageCache cache(ops);
    for (uint32_t p = 0; p < 3; ++p) cache.get(p);
    cache.get(1);
    EXPECT_EQ(ops.closes, 0);
  }
  EXPECT_EQ(ops.loads, 3);
  EXPECT_EQ(ops.closes, 3);
  // The test does not fix the close order at destruction, so the log is sorted before comparing.
  std::sort(ops.calls.begin(), ops.calls.end());
  EXPECT_EQ(ops.calls,
            (std::vector<std::string>{"before-close 0", "before-close 1", "before-close 2"}));
}

TEST(PageCache, APageThatCannotLoadIsNotCached) {
  RecordingOps ops;
  PageCache cache(ops);
  ops.unloadable.insert(3);
  EXPECT_EQ(cache.get(3), nullptr);
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace brisvel
