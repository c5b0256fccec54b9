/*
 * Converts between UTF-8, UTF-16 and UTF-32: UTF-8 input is read by next_utf8 and UTF-16 input by
 * each_utf16, and output is written one code point at a time by append_utf8 or append_utf16. The
 * Malformed argument only decides whether a bad sequence becomes U+FFFD or vanishes; decoding
 * continues either way. A malformed UTF-8 sequence consumes just its first byte, so decoding
 * resynchronises at the very next byte.
 */
#include "unicode/unicode.h"

#include <optional>

namespace brisvel {
namespace {

// The code point starting at `i`, or none when the bytes there are malformed;
// `i` moves past the sequence, or by one byte when it is malformed.
std::optional<char32_t> next_utf8(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t extra = 0;
  char32_t c = 0, minimum = 0;
  // Leads C0 and C1 are excluded because they could only start overlong two-byte forms, and F5 and
  // above could only encode values past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;  // a stray continuation byte or an impossible lead
    return std::nullopt;
  }
  // All continuation bytes must be present; the caller keeps i < size, so the subtraction cannot
  // underflow. For E2 82 at i = 0, 2 - 0 <= 2, so the lead alone is dropped.
  if (text.size() - i <= extra) {
    ++i;
    return std::nullopt;
  }
  for (size_t k = 1; k <= extra; ++k) {
    // On a bad continuation only the lead is consumed, so the offending byte is examined again as
    // a possible new lead.
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms fall below minimum (E0 80 80 gives 0, under 0x800); F4 90 80 80 gives 0x110000,
  // past the range; ED A0 80 gives 0xD800, a surrogate.
  if (c < minimum || c > 0x10FFFF || is_surrogate(c)) {
    ++i;
    return std::nullopt;
  }
  i += extra + 1;
  return c;
}

// Walks UTF-16 units, calling `emit` with each code point (U+FFFD for a lone
// half when replacing).
template <typename Emit>
void each_utf16(std::u16string_view text, Malformed malformed, Emit emit) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    // A high half followed by a low half joins into one code point and consumes both units; a high
    // half at the end or before any other unit counts as lone.
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      emit(join_surrogates(unit, text[i + 1]));
      ++i;
    } else if (is_surrogate(unit)) {
      if (malformed == Malformed::Replace) emit(kReplacementCharacter);
    } else {
      emit(unit);
    }
  }
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  // Substituting here means any char32_t input yields valid UTF-8; for example 0xD800 is written
  // as EF BF BD.
  if (is_surrogate(c) || c > 0x10FFFF) c = kReplacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void append_utf16(std::u16string& out, char32_t c) {
  if (is_surrogate(c) || c > 0x10FFFF) c = kReplacementCharacter;
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // U+1F600 less 0x10000 is 0xF600; its top ten bits 0x3D give D83D and its low ten bits 0x200
    // give DE00.
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text)
    if (!is_surrogate(c) && c <= 0x10FFFF) append_utf8(out, c);
  return out;
}

std::u32string from_utf8(std::string_view text, Malformed malformed) {
  std::u32string out;
  // Every decoded or replaced code point consumes at least one byte, so the byte count is an upper
  // bound on the output length.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (auto c = next_utf8(text, i))
      out += *c;
    else if (malformed == Malformed::Replace)
      out += kReplacementCharacter;
  }
  return out;
}

std::u16string utf16_from_utf8(std::string_view text, Malformed malformed) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (auto c = next_utf8(text, i))
      append_utf16(out, *c);
    else if (malformed == Malformed::Replace)
      out += static_cast<char16_t>(kReplacementCharacter);
  }
  return out;
}

std::u32string from_utf16(std::u16string_view text, Malformed malformed) {
  std::u32string out;
  out.reserve(text.size());
  each_utf16(text, malformed, [&](char32_t c) { out += c; });
  return out;
}

std::string utf8_from_utf16(std::u16string_view text, Malformed malformed) {
  std::string out;
  out.reserve(text.size());
  each_utf16(text, malformed, [&](char32_t c) { append_utf8(out, c); });
  return out;
}

bool is_valid_utf8(std::string_view text) {
  // Stops at the first malformed sequence; an empty string is valid.
  for (size_t i = 0; i < text.size();)
    if (!next_utf8(text, i)) return false;
  return true;
}

std::string_view utf8_prefix(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = max_bytes;
  // A continuation byte (10xxxxxx) right after the cut means the cut splits a code point.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace brisvel
