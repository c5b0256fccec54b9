/*
 * Splits a page's characters into comparison tokens and gives token lists a hash and an equality
 * test on texts alone. compare_tokens makes one pass over the characters. Each run of word
 * characters grows one token, any other visible character becomes a token of its own, and white
 * space or control characters only close the open word. token_hash tells token lists apart
 * quickly, and same_texts confirms a match while ignoring where the tokens lie.
 */
#include "text/compare_tokens.h"

#include <unicode/uchar.h>

#include "unicode/unicode.h"

namespace brisvel {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool is_silent(char32_t c) { return is_control(c) || c == 0xFFFE || c == 0xFFFF; }

bool is_unjoined_script(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool is_numeric(char32_t c) {
  const int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool joins_words(char32_t c) {
  // ASCII is decided without ICU: only digits and letters join, and letters are folded to lower
  // case by setting bit 0x20.
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  if (c > 0x10FFFF || is_unjoined_script(c)) return false;
  return (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) ||
         (c >= 0xB2 && is_numeric(c));
}

}  // namespace

std::vector<CompareToken> compare_tokens(std::span<const char32_t> chars) {
  std::vector<CompareToken> tokens;
  bool word_open = false;
  for (size_t p = 0; p < chars.size(); ++p) {
    const char32_t c = chars[p];
    if (is_white_space(c) || is_silent(c)) {
      word_open = false;
    } else if (joins_words(c)) {
      // Example: "ab, c" gives "ab" (0–1), "," (2) and "c" (4); the comma closed the word, so "c"
      // starts a new token.
      if (!word_open) tokens.push_back({{}, p, p});
      append_utf8(tokens.back().text, c);
      tokens.back().last = p;
      word_open = true;
    } else {
      tokens.push_back({{}, p, p});
      append_utf8(tokens.back().text, c);
      word_open = false;
    }
  }
  return tokens;
}

uint64_t token_hash(std::span<const CompareToken> tokens) {
  uint64_t hash = 0xcbf29ce484222325ull;
  const auto mix = [&hash](uint8_t byte) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  };
  for (const CompareToken& token : tokens) {
    uint64_t length = token.text.size();
    // The length goes in as eight bytes, lowest first, ahead of the text's bytes.
    for (int i = 0; i < 8; ++i, length >>= 8) mix(static_cast<uint8_t>(length));
    for (const char byte : token.text) mix(static_cast<uint8_t>(byte));
  }
  return hash;
}

bool same_texts(std::span<const CompareToken> a, std::span<const CompareToken> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].text != b[i].text) return false;
  return true;
}

}  // namespace brisvel
