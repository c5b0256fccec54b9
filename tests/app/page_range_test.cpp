#include "app/page_range.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/prompt.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

std::vector<uint32_t> span(uint32_t first, uint32_t last) {
  std::vector<uint32_t> out;
  for (uint32_t p = first; p <= last; ++p) out.push_back(p);
  return out;
}
std::vector<uint32_t> join(std::initializer_list<std::vector<uint32_t>> parts) {
  std::vector<uint32_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

struct ListCase {
  std::u32string input;
  std::optional<PageList> expected;  // nullopt: invalid
};

const PageList kAll{true, {}};
PageList pages(std::vector<uint32_t> p) { return PageList{false, std::move(p)}; }

TEST(PageListTest, TenPageDocument) {
  const ListCase cases[] = {
      {U"1-3, 5", pages({0, 1, 2, 4})},
      {U"3-1", pages({2, 1, 0})},
      {U"5,5", pages({4, 4})},
      {U"1, 1-2, 1", pages({0, 0, 1, 0})},
      {U";;2;;", pages({1})},
      {U"-", pages(span(0, 9))},
      {U"~", pages(span(0, 9))},
      {U"-3", pages({0, 1, 2})},
      {U"8-", pages({7, 8, 9})},
      {U"1~3", pages({0, 1, 2})},
      {U"10", pages({9})},
      {U"+2", pages({1})},
      {U"+1-+3", pages({0, 1, 2})},
      {U"0003", pages({2})},
      // Blanks split before ranges are seen: page 2, every page, page 4.
      {U"2 - 4", pages(join({{1}, span(0, 9), {3}}))},
      // A tab is no separator, but a range part is trimmed.
      {U"7\t-9", pages({6, 7, 8})},
      {U" 7\t- 9", pages({6, 7, 8, 9, 8})},
      {U"7\t9", std::nullopt},
      {U"1,\t7", std::nullopt},
      {U"", kAll},
      {U"   ", kAll},
      {U"\u3000 \t\u3000", kAll},
      {U"\u30003\u3000", pages({2})},
      {U"0", std::nullopt},
      {U"11", std::nullopt},
      {U"3-11", std::nullopt},
      {U"+", std::nullopt},
      {U"++2", std::nullopt},
      {U"1-x", std::nullopt},
      {U"1-2-3", std::nullopt},
      {U"-0", std::nullopt},
      {U"1 -", pages(join({{0}, span(0, 9)}))},
      {U"\uFF11", std::nullopt},  // full-width 1
      {U"\u0663", std::nullopt},  // Arabic-Indic 3
      {U"1.5", std::nullopt},
      {U"99999999999", std::nullopt},
      {U"4294967296", std::nullopt},
      {U"184467440737095516170", std::nullopt},  // wraps a 64-bit counter too
      {U"1,2,x", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(to_utf8(c.input));
    EXPECT_EQ(parse_page_list(c.input, 10), c.expected);
  }
}

TEST(PageListTest, EntryLimitCountsWithoutBuildingTheList) {
  // One "-" on a million-page document is exactly at the limit; one more page
  // anywhere tips it over.
  const uint32_t million = 1'000'000;
  auto at_limit = parse_page_list(U"-", million);
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->pages.size(), million);
  EXPECT_EQ(at_limit->pages.back(), million - 1);
  EXPECT_FALSE(parse_page_list(U"-,1", million));
  EXPECT_FALSE(parse_page_list(U"-", million + 1));

  // On the largest possible document a lone dash would be four billion
  // entries: refused at once rather than allocated.
  EXPECT_FALSE(parse_page_list(U"-", 4294967295u));
  // And the last page itself is still reachable without wrapping around.
  auto last = parse_page_list(U"4294967295-", 4294967295u);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->pages, std::vector<uint32_t>{4294967294u});

  std::u32string many;
  for (int i = 0; i < 101; ++i) many += U"-,";
  EXPECT_TRUE(parse_page_list(many.substr(0, 100 * 2), 10'000));
  EXPECT_FALSE(parse_page_list(many, 10'000));
}

TEST(PageListTest, EmptyDocumentHasNoValidPage) {
  EXPECT_FALSE(parse_page_list(U"1", 0));
  EXPECT_FALSE(parse_page_list(U"-", 0));
  EXPECT_EQ(parse_page_list(U" ", 0), kAll);
}

TEST(NumberFieldTest, NumberRule) {
  const struct {
    std::u32string input;
    std::optional<uint32_t> expected;
  } cases[] = {
      {U"4294967295", 4294967295u},
      {U"4294967296", std::nullopt},
      {U"000012", 12u},
      {U"+0", 0u},
      {U" 7 ", 7u},
      {U"\u30007\t", 7u},
      {U"", std::nullopt},
      {U"  ", std::nullopt},
      {U"+", std::nullopt},
      {U"-1", std::nullopt},
      {U"1e3", std::nullopt},
      {U"1 2", std::nullopt},
      {U"\uFF17", std::nullopt},
      {U"00000000000000000000000001", 1u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(to_utf8(c.input));
    EXPECT_EQ(parse_count(c.input), c.expected);
  }
  // The page-list parts are trimmed by the list; the rule itself is not.
  EXPECT_FALSE(parse_number(U" 7"));
}

}  // namespace
}  // namespace brisvel
