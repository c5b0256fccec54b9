#include "base/pdf_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace brisvel {
namespace {

// Room for the longest fixed form: 309 integer digits of the largest double,
// or 324 decimals of the smallest, and a sign and a point.
using Buffer = std::array<char, 352>;

// `value` written by std::to_chars, which ignores the C locale, in fixed
// notation with `places` decimals (the shortest round trip when none).
std::string fixed_text(double value, std::optional<int> places) {
  if (!std::isfinite(value)) return "0";
  Buffer buffer;
  const auto [end, error] =
      places ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                             std::chars_format::fixed, std::clamp(*places, 0, kMaxPdfPlaces))
             : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                             std::chars_format::fixed);
  if (error != std::errc()) return "0";
  std::string text(buffer.data(), end);
  // A value that rounds to zero has no sign: "-0.00" is zero written oddly,
  // and some readers take "-0" for a negative width.
  if (text.starts_with('-') && text.find_first_of("123456789") == std::string::npos)
    text.erase(0, 1);
  return text;
}

}  // namespace

std::string pdf_number(double value) { return fixed_text(value, std::nullopt); }

std::string pdf_number(double value, int places) {
  std::string text = fixed_text(value, places);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string pdf_fixed(double value, int places) { return fixed_text(value, places); }

}  // namespace brisvel
