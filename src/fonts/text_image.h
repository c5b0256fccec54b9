// Pictures of text, for text no font can show and for signature labels. The
// drawing itself is behind TextRasterizer, which the program implements with
// its UI toolkit at the edge; everything here is plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brisvel::fonts {

class DefaultFont;

// One byte of coverage a pixel, rows top to bottom.
struct CoverageImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

struct LinePicture {
  CoverageImage image;
  // For each caret position (one more than the characters), its distance in
  // pixels from the picture's left edge; absent when it could not be measured.
  std::optional<std::vector<double>> caret_offsets;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

class TextRasterizer {
 public:
  virtual ~TextRasterizer() = default;
  // `text` on one line in the system's sans-serif font at `pixel_size`, in a
  // picture sized by picture_size; null when it cannot be drawn.
  virtual std::optional<LinePicture> draw_line(std::u32string_view text, int pixel_size) = 0;
  // The extent of a label (lines split at '\n' only, never wrapped) in the
  // default font (or the system's sans-serif without it) at `pixel_size`.
  virtual std::optional<TextExtent> measure_label(std::u32string_view text, int pixel_size,
                                                  const DefaultFont* font) = 0;
  // The label drawn into a width x height picture with its first line `top`
  // pixels down.
  virtual std::optional<CoverageImage> draw_label(std::u32string_view text, int pixel_size,
                                                  int width, int height, int top,
                                                  const DefaultFont* font) = 0;
};

// A label picture: every pixel the label colour, the mask its coverage.
struct TextImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;   // width x height x 3
  std::vector<uint8_t> mask;  // width x height
};

inline constexpr uint8_t kLabelColour[3] = {31, 58, 147};
inline constexpr int kSmallestLabelPixels = 6;

// The label's font height: from height / 2.7, shrunk by a tenth while the
// label does not fit and the height is 7 pixels or more.
std::optional<int> label_pixel_size(TextRasterizer& rasterizer, std::u32string_view text, int width,
                                    int height, const DefaultFont* font);

// `text` in the label colour over a mask, vertically centred in width x height.
std::optional<TextImage> render_text_image(TextRasterizer& rasterizer, std::u32string_view text,
                                           int width, int height, const DefaultFont* font);

}  // namespace brisvel::fonts
