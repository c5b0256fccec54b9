#include "engine/fonts/glyphless_font.h"

#include <array>

#include "engine/fonts/sfnt.h"

namespace brisvel::fonts {
namespace {

using Table = std::vector<uint8_t>;

void put_zeros(Table& out, size_t count) { out.insert(out.end(), count, 0); }

Table cmap_table() {
  Table t;
  put16(t, 0);   // version
  put16(t, 1);   // one encoding record
  put16(t, 3);   // Windows
  put16(t, 1);   // Unicode BMP
  put32(t, 12);  // the subtable follows the record
  // Format 4 with the closing segment alone: 0xFFFF + 1 wraps to glyph 0 for
  // every code a reader looks up.
  put16(t, 4);
  put16(t, 24);      // length
  put16(t, 0);       // language
  put16(t, 2);       // segCountX2
  put16(t, 2);       // searchRange
  put16(t, 0);       // entrySelector
  put16(t, 0);       // rangeShift
  put16(t, 0xFFFF);  // endCode
  put16(t, 0);       // reservedPad
  put16(t, 0xFFFF);  // startCode
  put16(t, 1);       // idDelta
  put16(t, 0);       // idRangeOffset
  return t;
}

// One closed contour of four on-curve points around the advance box.
Table glyf_table() {
  Table t;
  put16(t, 1);  // numberOfContours
  put16(t, 0);
  put16(t, 0);
  put16(t, kGlyphlessAdvance);
  put16(t, kGlyphlessHeight);
  put16(t, 3);  // endPtsOfContours[0]
  put16(t, 0);  // no instructions
  constexpr uint8_t kOnCurve = 0x01;
  t.insert(t.end(), 4, kOnCurve);
  // Coordinates are deltas from the previous point: (0,0) (0,1000) (500,1000) (500,0).
  for (int16_t dx : std::array<int16_t, 4>{0, 0, kGlyphlessAdvance, 0})
    put16(t, static_cast<uint16_t>(dx));
  for (int16_t dy : std::array<int16_t, 4>{0, kGlyphlessHeight, 0, -kGlyphlessHeight})
    put16(t, static_cast<uint16_t>(dy));
  return t;
}

Table head_table() {
  Table t;
  put32(t, 0x00010000);  // version
  put32(t, 0x00010000);  // fontRevision
  put32(t, 0);           // checkSumAdjustment, filled in by write_sfnt
  put32(t, 0x5F0F3CF5);  // magicNumber
  put16(t, 0x000B);      // flags
  put16(t, 1000);        // unitsPerEm
  put_zeros(t, 16);      // created, modified
  put16(t, 0);
  put16(t, 0);
  put16(t, kGlyphlessAdvance);
  put16(t, kGlyphlessHeight);
  put16(t, 0);  // macStyle
  put16(t, 8);  // lowestRecPPEM
  put16(t, 2);  // fontDirectionHint
  put16(t, 0);  // indexToLocFormat: short
  put16(t, 0);  // glyphDataFormat
  return t;
}

Table hhea_table() {
  Table t;
  put32(t, 0x00010000);
  put16(t, kGlyphlessHeight);   // ascender
  put16(t, 0);                  // descender
  put16(t, 0);                  // lineGap
  put16(t, kGlyphlessAdvance);  // advanceWidthMax
  put16(t, 0);                  // minLeftSideBearing
  put16(t, 0);                  // minRightSideBearing
  put16(t, kGlyphlessAdvance);  // xMaxExtent
  put16(t, 1);                  // caretSlopeRise
  put16(t, 0);                  // caretSlopeRun
  put16(t, 0);                  // caretOffset
  put_zeros(t, 8);              // reserved
  put16(t, 0);                  // metricDataFormat
  put16(t, 1);                  // numberOfHMetrics
  return t;
}

Table hmtx_table() {
  Table t;
  put16(t, kGlyphlessAdvance);
  put16(t, 0);
  return t;
}

Table loca_table(size_t glyph_bytes) {
  Table t;
  put16(t, 0);
  put16(t, static_cast<uint16_t>(glyph_bytes / 2));
  return t;
}

Table maxp_table() {
  Table t;
  put32(t, 0x00010000);
  put16(t, 1);  // numGlyphs
  put16(t, 4);  // maxPoints
  put16(t, 1);  // maxContours
  put16(t, 0);  // maxCompositePoints
  put16(t, 0);  // maxCompositeContours
  put16(t, 2);  // maxZones
  put_zeros(t, 16);
  return t;
}

Table name_table() {
  Table t;
  put16(t, 0);  // format
  put16(t, 0);  // count
  put16(t, 6);  // stringOffset
  return t;
}

Table post_table() {
  Table t;
  put32(t, 0x00030000);
  put32(t, 0);  // italicAngle
  put16(t, 0);  // underlinePosition
  put16(t, 0);  // underlineThickness
  put32(t, 1);  // isFixedPitch
  put_zeros(t, 16);
  return t;
}

}  // namespace

std::vector<uint8_t> glyphless_font_bytes() {
  Table glyf = glyf_table();
  const size_t glyph_bytes = glyf.size();
  const std::array<SfntTableBody, 9> tables = {{
      {"cmap", cmap_table()},
      {"glyf", std::move(glyf)},
      {"head", head_table()},
      {"hhea", hhea_table()},
      {"hmtx", hmtx_table()},
      {"loca", loca_table(glyph_bytes)},
      {"maxp", maxp_table()},
      {"name", name_table()},
      {"post", post_table()},
  }};
  return write_sfnt(tables);
}

}  // namespace brisvel::fonts
