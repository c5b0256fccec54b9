#include "unicode/unicode.h"

#include <gtest/gtest.h>

namespace brisvel {
namespace {

// Each malformed input is checked both ways: replaced (what the engine hands
// PDFium) and dropped (what prompts and find keep of typed text).
TEST(Unicode, Utf8DecodingIsStrict) {
  const struct {
    std::string in;
    std::u32string replaced, dropped;
  } cases[] = {
      {"a\xC3\xA9", U"a\u00E9", U"a\u00E9"},
      {"\xED\x95\x9C", U"\uD55C", U"\uD55C"},
      {"\xF0\x9F\x98\x80", U"\U0001F600", U"\U0001F600"},
      {"\xC0\x80", U"\uFFFD\uFFFD", U""},                   // overlong NUL
      {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", U""},         // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", U""},         // an encoded surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", U""},  // past U+10FFFF
      {"\xE2\x82x", U"\uFFFD\uFFFDx", U"x"},                // cut short
      {"x\xF0\x9F", U"x\uFFFD\uFFFD", U"x"},                 // cut short at the end
      {"\x80y", U"\uFFFDy", U"y"},                          // a stray continuation byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from_utf8(c.in, Malformed::Replace), c.replaced) << c.in;
    EXPECT_EQ(from_utf8(c.in, Malformed::Drop), c.dropped) << c.in;
    EXPECT_EQ(is_valid_utf8(c.in), c.replaced.find(kReplacementCharacter) == std::u32string::npos)
        << c.in;
    // The UTF-16 path decodes the same way.
    std::u16string expected;
    for (char32_t ch : c.replaced) append_utf16(expected, ch);
    EXPECT_EQ(utf16_from_utf8(c.in), expected) << c.in;
  }
}

TEST(Unicode, Utf16PairsJoinAndLoneHalvesFollowTheRule) {
  const struct {
    std::u16string in;
    std::u32string replaced, dropped;
  } cases[] = {
      {u"ab", U"ab", U"ab"},
      {u"\xD83D\xDE00", U"\U0001F600", U"\U0001F600"},
      {std::u16string{0xD83D, 'x'}, U"\uFFFDx", U"x"},
      {std::u16string{'x', 0xDE00}, U"x\uFFFD", U"x"},
      {std::u16string{0xDE00, 0xD83D}, U"\uFFFD\uFFFD", U""},  // halves in the wrong order
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from_utf16(c.in, Malformed::Replace), c.replaced);
    EXPECT_EQ(from_utf16(c.in, Malformed::Drop), c.dropped);
    EXPECT_EQ(from_utf8(utf8_from_utf16(c.in, Malformed::Replace)), c.replaced);
  }
}

TEST(Unicode, EncodingNeverWritesInvalidUtf8) {
  const std::u32string mixed = {U'a', 0xD800, 0x110000, 0x10FFFF, 0xAC00};
  const std::string dropped = to_utf8(mixed);
  EXPECT_TRUE(is_valid_utf8(dropped));
  EXPECT_EQ(from_utf8(dropped), (std::u32string{U'a', 0x10FFFF, 0xAC00}));
  std::string replaced;
  for (char32_t c : mixed) append_utf8(replaced, c);
  EXPECT_EQ(from_utf8(replaced), (std::u32string{U'a', 0xFFFD, 0xFFFD, 0x10FFFF, 0xAC00}));
  std::u16string units;
  append_utf16(units, 0x10FFFF);
  EXPECT_EQ(units, (std::u16string{0xDBFF, 0xDFFF}));
}

TEST(Unicode, Utf8PrefixNeverSplitsACodePoint) {
  const std::string han = "\xED\x95\x9C";       // U+D55C, three bytes
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600, four bytes
  const struct {
    std::string text;
    size_t max;
    std::string expected;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"a" + han, 3, "a"},  // the cut falls inside the Hangul syllable
      {"a" + han, 4, "a" + han},
      {"ab" + face, 5, "ab"},
      {"ab" + face, 2, "ab"},
      {han, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_prefix(c.text, c.max), c.expected) << c.max;
}

}  // namespace
}  // namespace brisvel
