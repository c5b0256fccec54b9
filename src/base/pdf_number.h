// Numbers as PDF syntax writes them: a point for the decimal separator
// whatever the process locale says (Qt sets LC_NUMERIC to the user's, and a
// comma there would split one number into two), no exponent, and never "-0".
// Every number the engine writes into a content stream or an object goes
// through here.
#pragma once

#include <string>

namespace brisvel {

// The most decimals a number is written with; a larger `places` is taken as
// this many.
inline constexpr int kMaxPdfPlaces = 20;

// The shortest decimal that reads back as `value`: 39.7, 100.43, 12.
std::string pdf_number(double value);

// `value` rounded to at most `places` decimals, trailing zeros and a bare
// point dropped: 247.0134, 39.7, 12.
std::string pdf_number(double value, int places);

// `value` with exactly `places` decimals, trailing zeros kept: 12.40,
// 0.0000. For content whose numbers line up in columns.
std::string pdf_fixed(double value, int places);

// NaN and infinity have no PDF syntax: a reader meeting "nan" or "inf" drops
// the whole object or content stream. They only come from a degenerate
// computation (a box with no size), so all three forms write them as 0, which
// at worst draws nothing.

}  // namespace brisvel
