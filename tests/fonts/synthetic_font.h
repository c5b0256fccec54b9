// Builds small TrueType files in memory for the font tests: chosen cmap
// subtables, simple and composite glyphs, short or long loca.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brisvel::testing {

using FontBytes = std::vector<uint8_t>;

struct Format4Segment {
  uint16_t start = 0, end = 0;
  uint16_t delta = 0;
  // Non-empty: the segment maps through idRangeOffset into these glyph ids.
  std::vector<uint16_t> glyphs;
};
FontBytes cmap_format4(std::vector<Format4Segment> segments);

struct Format12Group {
  uint32_t start = 0, end = 0, glyph = 0;
};
FontBytes cmap_format12(const std::vector<Format12Group>& groups);

// A one-contour triangle, different for each `seed`.
FontBytes simple_glyph(int seed);

struct Component {
  uint16_t glyph = 0;
  bool word_args = false;
  enum class Scale { None, One, XY, TwoByTwo } scale = Scale::None;
};
FontBytes composite_glyph(const std::vector<Component>& components);

struct SyntheticFont {
  struct Encoding {
    uint16_t platform = 3, encoding = 1;
    FontBytes subtable;
  };
  std::vector<Encoding> cmaps;
  std::vector<FontBytes> glyphs;  // by glyph id; empty means no outline
  bool long_loca = true;
  // Extra tables written as they are, such as one a subset must drop.
  std::vector<std::pair<std::string, FontBytes>> extra;

  FontBytes build() const;
};

// Big-endian reads for checking a built or subset font.
uint16_t be16(const FontBytes& b, size_t at);
uint32_t be32(const FontBytes& b, size_t at);

}  // namespace brisvel::testing
