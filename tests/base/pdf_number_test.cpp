// PDF numbers: the three forms, rounding, zero without a sign, values PDF has
// no syntax for, and the same text whatever LC_NUMERIC says.
#include "base/pdf_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <string>

#include "fixtures/numeric_locale.h"

namespace brisvel {
namespace {

using fixtures::kCommaLocale;
using fixtures::NumericLocale;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum class Form { Shortest, AtMost, Fixed };

std::string written(Form form, double value, int places) {
  switch (form) {
    case Form::Shortest: return pdf_number(value);
    case Form::AtMost: return pdf_number(value, places);
    case Form::Fixed: return pdf_fixed(value, places);
  }
  return {};
}

const struct {
  Form form;
  double value;
  int places;  // unused by the shortest form
  const char* text;
} kCases[] = {
    {Form::Shortest, 0, 0, "0"},
    {Form::Shortest, -0.0, 0, "0"},
    {Form::Shortest, 100.43, 0, "100.43"},
    {Form::Shortest, 39.7, 0, "39.7"},
    {Form::Shortest, -12.5, 0, "-12.5"},
    {Form::Shortest, 12, 0, "12"},
    {Form::Shortest, 1e-7, 0, "0.0000001"},  // never 1e-07
    {Form::Shortest, 1e20, 0, "100000000000000000000"},
    {Form::Shortest, -1e20, 0, "-100000000000000000000"},
    {Form::Shortest, kNaN, 0, "0"},
    {Form::Shortest, kInfinity, 0, "0"},
    {Form::Shortest, -kInfinity, 0, "0"},

    // The float a dragged box's corner is held in.
    {Form::AtMost, double{247.0134f}, 4, "247.0134"},
    {Form::AtMost, 39.70, 2, "39.7"},
    {Form::AtMost, 12, 2, "12"},
    {Form::AtMost, 9.99999, 4, "10"},
    {Form::AtMost, -0.0001, 2, "0"},
    {Form::AtMost, -0.00001, 4, "0"},
    {Form::AtMost, -0.005, 2, "-0.01"},  // a little past the half in binary
    {Form::AtMost, 0.125, 2, "0.12"},    // an exact half goes to the even digit
    {Form::AtMost, 0.375, 2, "0.38"},
    {Form::AtMost, 2.675, 2, "2.67"},  // a little short of the half in binary
    {Form::AtMost, 1e-7, 4, "0"},
    {Form::AtMost, 1e20, 2, "100000000000000000000"},
    {Form::AtMost, 7.6, -1, "8"},  // no places below none
    {Form::AtMost, 0.1, 99, "0.10000000000000000555"},  // at most twenty
    {Form::AtMost, kNaN, 2, "0"},
    {Form::AtMost, -kInfinity, 2, "0"},

    {Form::Fixed, 100.43, 2, "100.43"},
    {Form::Fixed, 39.7, 2, "39.70"},
    {Form::Fixed, 6, 1, "6.0"},
    {Form::Fixed, 0, 4, "0.0000"},
    {Form::Fixed, -0.0, 2, "0.00"},
    {Form::Fixed, -0.0001, 2, "0.00"},
    {Form::Fixed, -0.0001, 4, "-0.0001"},
    {Form::Fixed, -3.14159, 3, "-3.142"},
    {Form::Fixed, 2.5, 0, "2"},
    {Form::Fixed, 3.5, 0, "4"},
    {Form::Fixed, 1e-7, 4, "0.0000"},
    {Form::Fixed, 1e20, 1, "100000000000000000000.0"},
    {Form::Fixed, kNaN, 2, "0"},
    {Form::Fixed, kInfinity, 3, "0"},
};

TEST(PdfNumber, EveryFormWritesTheSameUnderCAndUnderACommaLocale) {
  const struct {
    const char* locale;
    char point;
  } locales[] = {{"C", '.'}, {kCommaLocale, ','}};
  for (const auto& l : locales) {
    SCOPED_TRACE(l.locale);
    NumericLocale in_force(l.locale);
    ASSERT_TRUE(in_force.active(l.point));
    for (const auto& c : kCases) {
      SCOPED_TRACE(::testing::Message() << "form " << static_cast<int>(c.form) << ", places "
                                        << c.places);
      EXPECT_EQ(written(c.form, c.value, c.places), c.text);
    }
  }
}

// The shortest form is exact: a reader parsing it gets the very same double,
// from the smallest subnormal to the largest finite value, with no exponent.
TEST(PdfNumber, TheShortestFormReadsBackAsTheSameValue) {
  const double values[] = {0.1,
                           1.0 / 3,
                           -2.0 / 3,
                           123456.789,
                           1e-7,
                           1e20,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max()};
  for (double value : values) {
    const std::string text = pdf_number(value);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find_first_not_of("-.0123456789"), std::string::npos);
    double read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    EXPECT_EQ(error, std::errc());
    EXPECT_EQ(end, text.data() + text.size());
    EXPECT_EQ(read, value);
  }
}

// Files written before under the C locale come out byte for byte as they
// did: the fixed form is printf's "%.Nf" except for a zero's sign.
TEST(PdfNumber, UnderCTheFixedFormIsWhatPrintfWrites) {
  NumericLocale in_force("C");
  ASSERT_TRUE(in_force.active('.'));
  for (int places : {0, 2, 4}) {
    for (int i = -400; i <= 400; ++i) {
      const double value = i * 0.37 + i * i * 0.0013;
      char printed[64];
      std::snprintf(printed, sizeof printed, "%.*f", places, value);
      if (std::string(printed).find_first_of("123456789") == std::string::npos) continue;
      EXPECT_EQ(pdf_fixed(value, places), printed) << value;
    }
  }
}

}  // namespace
}  // namespace brisvel
