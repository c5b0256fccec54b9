/*
 * Parses the page-list syntax and the number fields, treating text as code points. parse_page_list
 * trims the text and splits it into tokens at spaces, commas and semicolons. It reads each token
 * as one page, or as a range split at its first "-" or "~". Every page number must pass
 * parse_number and the 1..page_count check, and a single bad token rejects the whole list. Parsed
 * pages are appended as zero-based indices in the order written.
 */
#include "app/page_range.h"

#include <limits>

namespace brisvel {
namespace {

// A space ends a token, so "1 - 3" becomes three tokens. The lone "-" in the middle reads as the
// range 1..page_count.
bool is_separator(char32_t c) { return c == U' ' || c == U',' || c == U';'; }
bool is_range_mark(char32_t c) { return c == U'-' || c == U'~'; }

}  // namespace

std::u32string_view trim_white_space(std::u32string_view text) {
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<uint32_t> parse_number(std::u32string_view text) {
  if (!text.empty() && text.front() == U'+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char32_t c : text) {
    if (c < U'0' || c > U'9') return std::nullopt;
    value = value * 10 + (c - U'0');
    // Checked per digit, so a thousand-digit number cannot wrap around.
    if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::optional<uint32_t> parse_count(std::u32string_view text) {
  return parse_number(trim_white_space(text));
}

std::optional<PageList> parse_page_list(std::u32string_view text, uint32_t page_count) {
  text = trim_white_space(text);
  // Text made only of white space counts as empty and means every page.
  if (text.empty()) return PageList{true, {}};

  auto page_number = [page_count](std::u32string_view part) -> std::optional<uint32_t> {
    auto n = parse_number(part);
    if (!n || *n < 1 || *n > page_count) return std::nullopt;
    return n;
  };

  PageList range;
  uint64_t total = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (is_separator(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !is_separator(text[end])) ++end;
    const std::u32string_view token = text.substr(i, end - i);
    i = end;

    // Only the first mark splits the token. "1-2-3" leaves "2-3" on the right, which is not a
    // number, so the list is rejected.
    size_t mark = 0;
    while (mark < token.size() && !is_range_mark(token[mark])) ++mark;
    uint32_t first, last;
    if (mark == token.size()) {
      auto p = page_number(token);
      if (!p) return std::nullopt;
      first = last = *p;
    } else {
      const auto left = trim_white_space(token.substr(0, mark));
      const auto right = trim_white_space(token.substr(mark + 1));
      // An empty side takes a default: "4-" gives 4..page_count and "-4" gives 1..4.
      auto a = left.empty() ? std::optional<uint32_t>(1) : page_number(left);
      auto b = right.empty() ? std::optional<uint32_t>(page_count) : page_number(right);
      // page_count 0: the defaults above are not pages either.
      if (!a || !b || *a < 1 || *b < 1 || *a > page_count || *b > page_count) return std::nullopt;
      first = *a;
      last = *b;
    }
    // Counted before appending, so an over-long list never allocates.
    const uint64_t count = (first <= last ? last - first : first - last) + uint64_t{1};
    total += count;
    if (total > kMaxPageListEntries) return std::nullopt;
    const int64_t step = first <= last ? 1 : -1;
    for (uint64_t k = 0; k < count; ++k)
      range.pages.push_back(static_cast<uint32_t>(first - 1 + step * static_cast<int64_t>(k)));
  }
  return range;
}

}  // namespace brisvel
