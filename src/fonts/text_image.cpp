/*
 * Picks a font height for a label and turns the label into a solid-colour picture with a coverage
 * mask. render_text_image first gets the size from label_pixel_size. It then measures the text
 * again at that size to centre it vertically, has the rasterizer draw it, and paints every pixel
 * in kLabelColour.
 */
#include "fonts/text_image.h"

#include <algorithm>
#include <cmath>

namespace brisvel::fonts {

std::optional<int> label_pixel_size(TextRasterizer& rasterizer, std::u32string_view text, int width,
                                    int height, const DefaultFont* font) {
  if (width <= 0 || height <= 0) return std::nullopt;
  double size = height / 2.7;
  for (;;) {
    // Whole pixels, cut down as a font height is.
    const int pixels = std::max(static_cast<int>(size), kSmallestLabelPixels);
    const auto extent = rasterizer.measure_label(text, pixels, font);
    if (!extent) return std::nullopt;
    const bool fits = extent->width <= width && extent->height <= height;
    // Example: height 27 starts at 10.0; while it doesn't fit, 9.0, 8.1 and 7.29 try 9, 8 and 7,
    // then 6.56 gives 6, returned fitting or not because size is below 7.
    if (fits || size < 7) return pixels;
    size *= 0.9;
  }
}

std::optional<TextImage> render_text_image(TextRasterizer& rasterizer, std::u32string_view text,
                                           int width, int height, const DefaultFont* font) {
  const auto pixels = label_pixel_size(rasterizer, text, width, height, font);
  if (!pixels) return std::nullopt;
  const auto extent = rasterizer.measure_label(text, *pixels, font);
  if (!extent) return std::nullopt;
  // A label taller than the box is pinned to the top instead of getting a negative offset.
  const int top = std::max(0, (height - extent->height) / 2);
  auto drawn = rasterizer.draw_label(text, *pixels, width, height, top, font);
  // A picture whose size or coverage length differs from the box is rejected, so mask and rgb
  // always match width × height.
  if (!drawn || drawn->width != width || drawn->height != height ||
      drawn->coverage.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return std::nullopt;
  TextImage image{width, height, {}, std::move(drawn->coverage)};
  image.rgb.reserve(image.mask.size() * 3);
  for (size_t i = 0; i < image.mask.size(); ++i)
    image.rgb.insert(image.rgb.end(), std::begin(kLabelColour), std::end(kLabelColour));
  return image;
}

}  // namespace brisvel::fonts
