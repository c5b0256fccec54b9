/*
 * Checks the font choice rules for a line of text against fixed cases. It covers how a font name
 * is recognised as the default family once a six-letter subset tag is removed, which ordered list
 * of fonts and picture fallback a line tries, and when the chosen step counts as a fallback. It
 * also checks how a line drawn as a picture gets its pixel size and alpha. Finally it drives
 * render_text_image with a fake rasterizer that records each pixel size it is asked to measure and
 * draw, so the shrinking loop can be traced in numbers.
 */
#include "fonts/font_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fonts/default_font.h"
#include "fonts/text_image.h"

namespace brisvel::fonts {
namespace {

TEST(FontNames, TheDefaultFontIsKnownByItsNameInAnySpelling) {
  const struct {
    const char* name;
    bool is_default;
  } cases[] = {
      {"NanumGothic", true},
      {"NanumGothic,Bold", true},
      {"Nanum Gothic", true},
      {"nanumgothic-regular", true},
      {"MalgunGothic", true},
      {"MalgunGothic,Bold", true},
      {"Malgun Gothic", true},
      {"Malgun", false},
      {"Nanum", false},
      {"NanumMyeongjo", false},
      {"ABCDEF+NanumGothic", false},
      {"Helvetica", false},
      {"", false},
  };
  // The cases expect case, spaces, a ",Bold" style and a "-regular" suffix to be ignored, but a
  // family prefix alone, or a name still carrying its tag, to be rejected until
  // strip_subset_prefix removes the tag.
  for (const auto& c : cases) EXPECT_EQ(is_default_font_name(c.name), c.is_default) << c.name;
  EXPECT_TRUE(is_default_font_name(strip_subset_prefix("ABCDEF+NanumGothic")));
}

TEST(FontNames, OnlyASixLetterTagIsStripped) {
  const struct {
    const char* name;
    const char* stripped;
  } cases[] = {
      {"ABCDEF+Foo", "Foo"},
      {"ABCDEF+F", "F"},
      {"ABCDEF+", "ABCDEF+"},  // nothing after the tag: no name to keep
      {"ABCDE+Foo", "ABCDE+Foo"},
      {"abcdef+Foo", "abcdef+Foo"},
      {"ABCDEFG+Foo", "ABCDEFG+Foo"},
      {"Foo", "Foo"},
      {"", ""},
  };
  // A tag goes only when it is exactly six capitals followed by "+" and at least one more
  // character, so lower case, five or seven letters and a bare tag all come back unchanged.
  for (const auto& c : cases) EXPECT_EQ(strip_subset_prefix(c.name), c.stripped) << c.name;
}

TEST(Policy, StepsFollowTheNameTheTextAndWhatTheFontsCanShow) {
  using enum LineFont;
  const std::string sentinel(kDefaultFontFamily);
  const DocumentFontFit subset_drew_all{true, true}, subset_lacks{true, false},
      not_embedded{false, false};
  const struct {
    const char* what;
    std::optional<std::string> name;
    std::optional<DocumentFontFit> fit;
    std::u32string text;
    bool covers;
    std::vector<LineFont> steps;
  } cases[] = {
      {"ASCII, no name", std::nullopt, std::nullopt, U"Hello", true, {Helvetica}},
      {"Hangul, no name", std::nullopt, std::nullopt, U"Hi 가", true, {DefaultFont, Picture}},
      {"Hangul, no default font", std::nullopt, std::nullopt, U"가", false, {Picture}},
      {"a tab is not printable", std::nullopt, std::nullopt, U"a\tb", true, {DefaultFont, Picture}},
      {"sentinel, ASCII", sentinel, std::nullopt, U"abc", true, {DefaultFont, Helvetica}},
      {"sentinel, Hangul", sentinel, std::nullopt, U"가", true, {DefaultFont, Picture}},
      {"sentinel without the font", sentinel, std::nullopt, U"abc", false, {Helvetica}},
      {"unknown name", "Foo", std::nullopt, U"abc", true, {Helvetica}},
      {"subset font that drew it all",
       "Foo",
       subset_drew_all,
       U"가",
       true,
       {DocumentFont, DefaultFont, Picture}},
      {"subset font lacking a character", "Foo", subset_lacks, U"abc", true, {Helvetica}},
      {"font not embedded", "Foo", not_embedded, U"abc", true, {DocumentFont, Helvetica}},
      {"font not embedded, Hangul", "Foo", not_embedded, U"a 가", true, {DefaultFont, Picture}},
  };
  // Read together, the cases expect printable ASCII to end in Helvetica and anything else, even a
  // tab, to end in the default font and then a picture, with the default font dropped when covers
  // is false. A name equal to the default family puts the default font first, and a document font
  // leads only for an embedded subset that drew every character, or for a font not embedded whose
  // text is ASCII.
  for (const auto& c : cases)
    EXPECT_EQ(policy_steps(c.name, c.fit, c.text, c.covers), c.steps) << c.what;
}

TEST(Policy, FallbackMeansTheLineIsNotInTheFontAskedFor) {
  using enum LineFont;
  const std::string sentinel(kDefaultFontFamily);
  // With no name asked, Helvetica and the default font both count as what was asked and a picture
  // does not; a named font counts only as itself.
  EXPECT_FALSE(is_fallback(std::nullopt, Helvetica));
  EXPECT_FALSE(is_fallback(std::nullopt, DefaultFont));
  EXPECT_TRUE(is_fallback(std::nullopt, Picture));
  EXPECT_FALSE(is_fallback(sentinel, DefaultFont));
  EXPECT_TRUE(is_fallback(sentinel, Helvetica));
  EXPECT_FALSE(is_fallback("Foo", DocumentFont));
  EXPECT_TRUE(is_fallback("Foo", DefaultFont));
  EXPECT_TRUE(is_fallback("Foo", Helvetica));
}

TEST(Picture, SizesAreClampedAndAlphaScalesCoverage) {
  const struct {
    double w, h;
    int width, height;
  } cases[] = {
      {100, 30, 102, 30},    {99.2, 29.1, 102, 30}, {0, 0, 2, 1},          {-5, -5, 1, 1},
      {50000, 30, 8000, 30}, {10, 5000, 12, 2000},  {NAN, INFINITY, 1, 1},
  };
  // Traced through the cases: a width is rounded up and gets two more pixels (99.2 to 100 to 102),
  // a height is rounded up, widths stop at 8000 and heights at 2000, and zero, negative and
  // non-finite sizes end at one or two pixels, never zero.
  for (const auto& c : cases) {
    const PictureSize size = picture_size(c.w, c.h);
    EXPECT_EQ(size.width, c.width) << c.w;
    EXPECT_EQ(size.height, c.height) << c.h;
  }
  // The result is the product of the two arguments over 255 with the fraction dropped: 70 × 128 /
  // 255 = 35.1, so 35.
  EXPECT_EQ(alpha_from_coverage(255, 255), 255);
  EXPECT_EQ(alpha_from_coverage(70, 255), 70);
  EXPECT_EQ(alpha_from_coverage(70, 128), 35);
  EXPECT_EQ(alpha_from_coverage(255, 0), 0);
}

// A label is as wide as 8 pixels a character per pixel of height / 10, and
// one line as high as the font.
class CountingRasterizer final : public TextRasterizer {
 public:
  std::optional<LinePicture> draw_line(std::u32string_view, int) override { return std::nullopt; }
  std::optional<TextExtent> measure_label(std::u32string_view text, int pixels,
                                          const DefaultFont*) override {
    measured.push_back(pixels);
    // Width is characters × pixels × 6 / 10 in integer arithmetic: 12 characters at 11 pixels give
    // 132 × 6 / 10 = 79.
    return TextExtent{static_cast<int>(text.size()) * pixels * 6 / 10, pixels};
  }
  std::optional<CoverageImage> draw_label(std::u32string_view, int pixels, int width, int height,
                                          int top, const DefaultFont*) override {
    drawn_top = top;
    drawn_pixels = pixels;
    CoverageImage image{width, height, std::vector<uint8_t>(size_t(width) * height, 0)};
    // Marks only the first pixel of row `top`, so the test can find in the mask which row the
    // label was drawn from.
    image.coverage[size_t(top) * width] = 255;
    return image;
  }
  std::vector<int> measured;
  int drawn_top = -1, drawn_pixels = 0;
};

TEST(TextImage, ALongLabelShrinksUntilItFitsOrReachesSixPixels) {
  CountingRasterizer fits;
  const auto image = render_text_image(fits, U"Hong Gildong", 120, 30, nullptr);
  ASSERT_TRUE(image);
  // From 30 / 2.7 = 11 pixels: 12 characters are 79 wide, they fit at once.
  EXPECT_EQ(fits.measured.front(), 11);
  EXPECT_EQ(fits.drawn_pixels, 11);
  // The label is centred vertically: (30 − 11) / 2 = 9 rows above it.
  EXPECT_EQ(fits.drawn_top, (30 - 11) / 2);
  EXPECT_EQ(image->rgb.size(), 120u * 30 * 3);
  // Pixel (0,0) has no coverage from the fake, yet it gets these channels, so the colour does not
  // follow the mask.
  EXPECT_EQ(image->rgb[0], 31);
  EXPECT_EQ(image->rgb[1], 58);
  EXPECT_EQ(image->rgb[2], 147);
  EXPECT_EQ(image->mask.size(), 120u * 30);
  EXPECT_EQ(image->mask[size_t(fits.drawn_top) * 120], 255);

  CountingRasterizer shrinks;
  // At 11 pixels, 40 characters are 40 × 11 × 6 / 10 = 264 wide, and still 144 at 6 pixels, more
  // than 120, so the size falls to the floor without ever fitting.
  ASSERT_TRUE(render_text_image(shrinks, std::u32string(40, U'x'), 120, 30, nullptr));
  ASSERT_GE(shrinks.measured.size(), 3u);
  // Iterating in reverse checks that no measurement is larger than the one before it.
  EXPECT_TRUE(std::is_sorted(shrinks.measured.rbegin(), shrinks.measured.rend()));
  EXPECT_EQ(shrinks.drawn_pixels, 6) << "40 characters never fit: the floor";

  CountingRasterizer none;
  // A zero-width box yields no image at all.
  EXPECT_FALSE(render_text_image(none, U"x", 0, 30, nullptr));
}

}  // namespace
}  // namespace brisvel::fonts
