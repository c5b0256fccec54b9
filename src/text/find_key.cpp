#include "text/find_key.h"

#include <algorithm>
#include <functional>

#include <unicode/uchar.h>

namespace brisvel {
namespace {

// The separators PDFium accepts between a query's words, and the tab, which
// it would have to match literally: dropping more than PDFium skips only
// widens what a key lets through.
bool separator(char16_t unit) {
  return unit == u' ' || unit == u'\n' || unit == u'\r' || unit == u'\t' || unit == 0xA0;
}

}  // namespace

std::u16string find_key(std::u16string_view text) {
  std::u16string key;
  key.reserve(text.size());
  for (char16_t unit : text) {
    if (separator(unit)) continue;
    // Unit by unit, as PDFium's own lower-casing of a page: a surrogate half
    // has no case and stays as it is.
    key += static_cast<char16_t>(u_tolower(unit));
  }
  return key;
}

bool key_may_hold(std::u16string_view page_key, std::u16string_view query_key) {
  if (query_key.empty()) return true;
  return std::search(page_key.begin(), page_key.end(),
                     std::boyer_moore_horspool_searcher(query_key.begin(), query_key.end())) !=
         page_key.end();
}

}  // namespace brisvel
