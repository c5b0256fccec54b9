/*
 * Tests the page-size helpers. sanitize_page_size swaps unusable sizes for kFallbackPageSize.
 * initial_page_sizes reads only the first batch and copies page 0's size into the rest.
 * read_page_sizes then fills a half-open range of pages later.
 */
#include "engine/page_sizes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brisvel {
namespace {

TEST(PageSizes, FallbackForUnreadableOrNonPositiveSizes) {
  const std::optional<PageSize> cases[] = {
      std::nullopt,
      PageSize{0, 842},
      PageSize{-10, 100},
      PageSize{100, 0},
      PageSize{std::nanf(""), 100},
      PageSize{100, std::nanf("")},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_page_size(c), kFallbackPageSize);
  EXPECT_EQ(sanitize_page_size(PageSize{10, 20}), (PageSize{10, 20}));
}

TEST(PageSizes, ThousandPagesArriveInBatchesAfterTheFirst) {
  // Page i is (100 + i) wide, so every page is told apart.
  int reads = 0;
  SizeReader read = [&](uint32_t page) -> std::optional<PageSize> {
    ++reads;
    return PageSize{100.0f + page, 200};
  };
  const auto initial = initial_page_sizes(1000, read);
  ASSERT_EQ(initial.size(), 1000u);
  // Only pages 0 to 255 are read, and page 255 is 100 + 255 = 355 wide.
  EXPECT_EQ(reads, 256);
  EXPECT_EQ(initial[255].w, 355.0f);
  // Unread pages copy page 0's size, 100 by 200, until their batch arrives.
  for (size_t i = 256; i < 1000; ++i) ASSERT_EQ(initial[i], initial[0]) << i;

  // Batches run 256 pages each up to the count, so the last one holds 232 pages.
  const struct {
    uint32_t first, end;
  } batches[] = {{256, 512}, {512, 768}, {768, 1000}};
  for (const auto& b : batches) {
    auto sizes = read_page_sizes(b.first, b.end, read);
    ASSERT_EQ(sizes.size(), b.end - b.first);
    EXPECT_EQ(sizes.front().w, 100.0f + b.first);
    EXPECT_EQ(sizes.back().w, 100.0f + b.end - 1);
  }
  EXPECT_EQ(initial_page_sizes(0, read).size(), 0u);
  EXPECT_EQ(initial_page_sizes(3, read).size(), 3u);
}

}  // namespace
}  // namespace brisvel
