// The units two texts are compared in: words of letters and digits, and every
// other visible character on its own. White space only separates, so spacing
// and line breaks never count as a difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brisvel {

struct CompareToken {
  std::string text;  // UTF-8
  // Inclusive indices into the page's characters; they place the token's marks.
  size_t first = 0, last = 0;
  friend bool operator==(const CompareToken&, const CompareToken&) = default;
};

// Letters and digits from U+00AA (letters) and U+00B2 (digits) up join into
// words, except the scripts written without spaces (CJK ideographs, kana,
// full-width forms), whose characters stand alone like punctuation does.
// Combining marks are not alphabetic, so "e" + U+0301 gives two tokens while
// the precomposed letter gives one: texts are compared as written, unnormalised.
std::vector<CompareToken> compare_tokens(std::span<const char32_t> chars);

// A 64-bit hash of the token texts in order. Each text goes in after its
// length, so "ab" "c" and "a" "bc" hash apart; equal hashes are still
// confirmed by comparing the tokens.
uint64_t token_hash(std::span<const CompareToken> tokens);

bool same_texts(std::span<const CompareToken> a, std::span<const CompareToken> b);

}  // namespace brisvel
