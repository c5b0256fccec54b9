// The page-list and number fields of the prompts, with whatever a user can
// type or paste. The first two bytes give the document's page count.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/page_range.h"
#include "fuzz_check.h"
#include "unicode/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t page_count = uint32_t(data[0]) | uint32_t(data[1]) << 8;
  const std::u32string text =
      brisvel::from_utf8(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));

  if (const auto list = brisvel::parse_page_list(text, page_count)) {
    if (list->all) {
      FUZZ_CHECK(list->pages.empty());
      FUZZ_CHECK(brisvel::trim_white_space(text).empty());
    } else {
      // Only separators (",,;") list no page without meaning "all".
      if (list->pages.empty())
        for (char32_t c : brisvel::trim_white_space(text))
          FUZZ_CHECK(c == U' ' || c == U',' || c == U';');
      FUZZ_CHECK(list->pages.size() <= brisvel::kMaxPageListEntries);
      for (uint32_t page : list->pages) FUZZ_CHECK(page < page_count);
    }
  }
  if (const auto number = brisvel::parse_number(text)) {
    // Only digits (and one leading plus) make a number, so its own spelling
    // reads back as itself.
    const std::string digits = std::to_string(*number);
    FUZZ_CHECK(brisvel::parse_number(std::u32string(digits.begin(), digits.end())) == number);
    for (char32_t c : text) FUZZ_CHECK((c >= U'0' && c <= U'9') || c == U'+');
  }
  if (const auto count = brisvel::parse_count(text))
    FUZZ_CHECK(brisvel::parse_number(brisvel::trim_white_space(text)) == count);
  return 0;
}
