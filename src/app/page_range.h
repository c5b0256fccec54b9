// The page-list syntax of the page prompts ("1-3, 5") and the number fields.
// Text is taken as code points, so a full-width or Arabic-Indic digit is simply
// not a digit, and nothing here depends on a locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "unicode/white_space.h"

namespace brisvel {

// Either every page (the trimmed input was empty) or zero-based page indices in
// the order written, duplicates kept. (Not the view's PageRange, which is a
// half-open span of pages.)
struct PageList {
  bool all = false;
  std::vector<uint32_t> pages;
  friend bool operator==(const PageList&, const PageList&) = default;
};

// More entries than this make the whole list invalid (a dash repeated on a huge
// document would otherwise ask for gigabytes).
inline constexpr uint64_t kMaxPageListEntries = 1'000'000;

// Invalid input gives nothing: any number outside 1..page_count, any stray
// character, a part of a range that is not a number. No partial acceptance.
std::optional<PageList> parse_page_list(std::u32string_view text, uint32_t page_count);

// The number rule: non-empty, an optional leading "+", then ASCII digits only,
// at most 4,294,967,295. No trimming.
std::optional<uint32_t> parse_number(std::u32string_view text);

// A number field (pages per file, insert position): trimmed, then the number rule.
std::optional<uint32_t> parse_count(std::u32string_view text);

// Without the White_Space characters at either end.
std::u32string_view trim_white_space(std::u32string_view text);

}  // namespace brisvel
