// The one place text changes encoding: UTF-8 (files, settings, the protocol),
// UTF-16 (Qt, PDFium's FPDF_WIDESTRING) and UTF-32 (code points for editing).
// Decoding is strict: overlong forms, surrogates encoded in UTF-8 and values
// past U+10FFFF are malformed, and a malformed byte or lone surrogate half is
// either dropped or replaced by U+FFFD, as the caller says.
#pragma once

#include <string>
#include <string_view>

namespace brisvel {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

enum class Malformed : unsigned char { Drop, Replace };

constexpr bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
constexpr bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// The code point of a high and a low surrogate.
constexpr char32_t join_surrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
// C0, DEL and C1 controls.
constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Appends one code point; a surrogate or a value past U+10FFFF becomes U+FFFD.
void append_utf8(std::string& out, char32_t c);
void append_utf16(std::u16string& out, char32_t c);

// Code points that cannot be encoded are dropped.
std::string to_utf8(std::u32string_view text);
std::u32string from_utf8(std::string_view text, Malformed malformed = Malformed::Drop);
std::u16string utf16_from_utf8(std::string_view text, Malformed malformed = Malformed::Replace);

// UTF-16 as Qt and PDFium hand it over: pairs are joined, lone halves handled
// as `malformed` says.
std::u32string from_utf16(std::u16string_view text, Malformed malformed = Malformed::Drop);
std::string utf8_from_utf16(std::u16string_view text, Malformed malformed = Malformed::Replace);

// The longest start of `text` of at most `max_bytes` bytes that does not end
// inside the encoding of a code point.
std::string_view utf8_prefix(std::string_view text, size_t max_bytes);

// Strict UTF-8, as above.
bool is_valid_utf8(std::string_view text);

}  // namespace brisvel
