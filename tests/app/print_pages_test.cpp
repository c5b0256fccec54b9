/*
 * Checks how print_page_list turns a PrintChoice into zero-based page indices for a five-page
 * document whose current page is index 2. One-based inclusive ranges are clamped to the document,
 * and inverted or wholly outside ranges give nothing. Order and duplicates are kept, and only the
 * first sixteen ranges count.
 */
#include "app/features/print/print_pages.h"

#include <gtest/gtest.h>

namespace brisvel {
namespace {

using Pages = PrintChoice::Pages;

TEST(PrintPageList, RangesClampedInvertedSkippedDuplicatesKept) {
  // Sixteen ranges of page 1 yield sixteen index 0s; the seventeenth, page 2, would add a 1 if it
  // were counted.
  std::vector<std::pair<uint32_t, uint32_t>> seventeen(17, {1, 1});
  seventeen.back() = {2, 2};  // past the sixteenth: never printed
  const struct {
    const char* name;
    PrintChoice choice;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"inverted", {Pages::Ranges, {{3, 1}}}, {}},
      {"from zero", {Pages::Ranges, {{0, 2}}}, {0, 1}},
      {"past the end", {Pages::Ranges, {{4, 9}}}, {3, 4}},
      {"overlapping", {Pages::Ranges, {{2, 3}, {3, 3}}}, {1, 2, 2}},
      {"order kept", {Pages::Ranges, {{5, 5}, {1, 1}}}, {4, 0}},
      {"beyond the document", {Pages::Ranges, {{7, 9}}}, {}},
      {"seventeen ranges", {Pages::Ranges, seventeen}, std::vector<uint32_t>(16, 0)},
      {"current page", {Pages::Current, {{1, 5}}}, {2}},
      {"all", {Pages::All, {}}, {0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(print_page_list(c.choice, 5, 2), c.expected) << c.name;
}

}  // namespace
}  // namespace brisvel
