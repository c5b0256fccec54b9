#include "fonts/glyphless_font.h"

#include <array>
#include <initializer_list>

#include "fonts/sfnt.h"

namespace brisvel::fonts {
namespace {

using Table = std::vector<uint8_t>;

// A table written as its 16-bit fields in order (a 32-bit field as two).
Table fields(std::initializer_list<uint16_t> values) {
  Table t;
  for (uint16_t v : values) put16(t, v);
  return t;
}

Table cmap_table() {
  return fields({0,       // version
                 1,       // one encoding record:
                 3, 1,    // Windows, Unicode BMP,
                 0, 12,   // its subtable right after the record
                 // Format 4 with the closing segment alone: 0xFFFF + 1 wraps to
                 // glyph 0 for every code a reader looks up.
                 4, 24, 0,  // format, length, language
                 2, 2, 0, 0,  // segCountX2, searchRange, entrySelector, rangeShift
                 0xFFFF,  // endCode
                 0,       // reservedPad
                 0xFFFF,  // startCode
                 1,       // idDelta
                 0});     // idRangeOffset
}

// One closed contour of four on-curve points around the advance box.
Table glyf_table() {
  constexpr uint16_t kW = kGlyphlessAdvance, kH = kGlyphlessHeight;
  constexpr uint16_t kOnCurveTwice = 0x0101;  // two flag bytes: on curve, long coordinates
  return fields({1,                  // numberOfContours
                 0, 0, kW, kH,       // xMin yMin xMax yMax
                 3,                  // endPtsOfContours[0]
                 0,                  // no instructions
                 kOnCurveTwice, kOnCurveTwice,
                 // Deltas from the previous point: (0,0) (0,1000) (500,1000) (500,0).
                 0, 0, kW, 0,
                 0, kH, 0, static_cast<uint16_t>(-int{kH})});
}

constexpr uint16_t kVersion1 = 0x0001;  // high half of 0x00010000

Table head_table() {
  return fields({kVersion1, 0,          // version 1.0
                 kVersion1, 0,          // fontRevision 1.0
                 0, 0,                  // checkSumAdjustment, filled in by write_sfnt
                 0x5F0F, 0x3CF5,        // magicNumber
                 0x000B,                // flags
                 1000,                  // unitsPerEm
                 0, 0, 0, 0, 0, 0, 0, 0,  // created, modified
                 0, 0, kGlyphlessAdvance, kGlyphlessHeight,  // xMin yMin xMax yMax
                 0,                     // macStyle
                 8,                     // lowestRecPPEM
                 2,                     // fontDirectionHint
                 0,                     // indexToLocFormat: short
                 0});                   // glyphDataFormat
}

Table hhea_table() {
  return fields({kVersion1, 0,
                 kGlyphlessHeight,   // ascender
                 0, 0,               // descender, lineGap
                 kGlyphlessAdvance,  // advanceWidthMax
                 0, 0,               // minimum side bearings
                 kGlyphlessAdvance,  // xMaxExtent
                 1, 0, 0,            // caretSlopeRise, caretSlopeRun, caretOffset
                 0, 0, 0, 0,         // reserved
                 0,                  // metricDataFormat
                 1});                // numberOfHMetrics
}

Table maxp_table() {
  return fields({kVersion1, 0,
                 1,  // numGlyphs
                 4,  // maxPoints
                 1,  // maxContours
                 0, 0,  // composite points and contours
                 2,  // maxZones
                 0, 0, 0, 0, 0, 0, 0, 0});
}

Table post_table() {
  return fields({0x0003, 0,     // version 3.0
                 0, 0,          // italicAngle
                 0, 0,          // underlinePosition, underlineThickness
                 0, 1,          // isFixedPitch
                 0, 0, 0, 0, 0, 0, 0, 0});
}

}  // namespace

std::vector<uint8_t> glyphless_font_bytes() {
  Table glyf = glyf_table();
  // Short loca offsets count 16-bit words.
  const auto glyph_words = static_cast<uint16_t>(glyf.size() / 2);
  const std::array<SfntTableBody, 9> tables = {{
      {"cmap", cmap_table()},
      {"glyf", std::move(glyf)},
      {"head", head_table()},
      {"hhea", hhea_table()},
      {"hmtx", fields({kGlyphlessAdvance, 0})},
      {"loca", fields({0, glyph_words})},
      {"maxp", maxp_table()},
      {"name", fields({0, 0, 6})},  // format 0, no records, strings at 6
      {"post", post_table()},
  }};
  return write_sfnt(tables);
}

}  // namespace brisvel::fonts
