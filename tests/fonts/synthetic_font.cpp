/*
 * Builds TrueType bytes in memory for the font tests. Small helpers append or overwrite big-endian
 * words, and one builder per table writes just the fields a reader needs. The cmap and glyph
 * builders encode the chosen mappings and composite records. SyntheticFont::build lays glyf and
 * loca out together and packs the cmap records before their subtables. It then writes the table
 * directory followed by every body in tag order, each padded to four bytes so that the directory's
 * offsets match.
 */
#include "fonts/synthetic_font.h"

#include <algorithm>
#include <map>

namespace brisvel::testing {
namespace {

// Keeps only the low 16 bits, so a negative value passed through uint32_t comes out as its 16-bit
// two's complement: −200 becomes 0xFF38.
void put16(FontBytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void put32(FontBytes& out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}
// Overwrites two bytes already written; cmap_format4 uses it for the length once the table is
// complete.
void set16(FontBytes& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

// The table is 54 bytes, with indexToLocFormat at offset 50, where the subset test reads it.
FontBytes head_table(bool long_loca) {
  FontBytes t;
  put32(t, 0x00010000);        // version
  put32(t, 0x00010000);        // fontRevision
  put32(t, 0);                 // checkSumAdjustment
  put32(t, 0x5F0F3CF5);        // magic
  put16(t, 0);                 // flags
  put16(t, 1000);              // unitsPerEm
  t.resize(t.size() + 16, 0);  // created, modified
  put16(t, 0);
  put16(t, 0);
  put16(t, 1000);
  put16(t, 1000);  // bbox
  put16(t, 0);     // macStyle
  put16(t, 8);     // lowestRecPPEM
  put16(t, 2);     // fontDirectionHint
  // 1 selects long loca offsets, 0 short ones.
  put16(t, long_loca ? 1 : 0);
  put16(t, 0);  // glyphDataFormat
  return t;
}

FontBytes hhea_table(uint16_t glyphs) {
  FontBytes t;
  put32(t, 0x00010000);
  put16(t, 800);   // ascender
  put16(t, -200);  // descender
  // Zeros fill up to offset 34, where numberOfHMetrics goes; it equals the glyph count, so hmtx
  // holds one full pair per glyph.
  t.resize(34, 0);
  put16(t, glyphs);  // numberOfHMetrics
  return t;
}

FontBytes maxp_table(uint16_t glyphs) {
  FontBytes t;
  put32(t, 0x00010000);
  put16(t, glyphs);
  put16(t, 3);  // maxPoints
  put16(t, 1);  // maxContours
  put16(t, 3);
  put16(t, 1);
  put16(t, 2);  // maxZones
  // Zeros fill to offset 28, so the table ends at 32 bytes.
  t.resize(28, 0);
  put16(t, 2);  // maxComponentElements
  put16(t, 2);  // maxComponentDepth
  return t;
}

FontBytes post_table() {
  FontBytes t;
  put32(t, 0x00020000);  // names follow: a subset drops them
  t.resize(32, 0);
  put16(t, 0);  // numGlyphs of the name index: none
  return t;
}

// Format 0 with no records and strings starting at offset 6 makes a well-formed empty table.
FontBytes name_table() {
  FontBytes t;
  put16(t, 0);
  put16(t, 0);
  put16(t, 6);
  return t;
}

}  // namespace

uint16_t be16(const FontBytes& b, size_t at) {
  // at() throws std::out_of_range instead of reading past the bytes.
  return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1));
}
uint32_t be32(const FontBytes& b, size_t at) {
  return uint32_t{be16(b, at)} << 16 | be16(b, at + 2);
}

FontBytes cmap_format4(std::vector<Format4Segment> segments) {
  // The closing segment maps 0xFFFF with delta 1, which wraps to glyph 0.
  segments.push_back({0xFFFF, 0xFFFF, 1, {}});
  const size_t n = segments.size();
  FontBytes array;  // glyphIdArray
  std::vector<uint16_t> range_offsets(n, 0);
  // In the look-up test the 'a' to 'c' segment is the first of four, so its offset is 2 × 4 + 0 =
  // 8 bytes, which lands on the first word of glyphIdArray.
  for (size_t i = 0; i < n; ++i) {
    if (segments[i].glyphs.empty()) continue;
    // From the segment's idRangeOffset word to its first entry in glyphIdArray.
    range_offsets[i] = static_cast<uint16_t>(2 * (n - i) + array.size());
    for (uint16_t g : segments[i].glyphs) put16(array, g);
  }
  FontBytes t;
  put16(t, 4);
  put16(t, 0);  // length, set below
  put16(t, 0);
  put16(t, 2 * n);
  uint16_t selector = 0;
  while ((2u << selector) <= n) ++selector;
  put16(t, 2u << selector);
  put16(t, selector);
  put16(t, 2 * n - (2u << selector));
  for (const auto& s : segments) put16(t, s.end);
  // ReservedPad between endCode and startCode.
  put16(t, 0);
  for (const auto& s : segments) put16(t, s.start);
  for (const auto& s : segments) put16(t, s.delta);
  for (uint16_t r : range_offsets) put16(t, r);
  t.insert(t.end(), array.begin(), array.end());
  // The length is written last, once the glyph array has been appended.
  set16(t, 2, static_cast<uint32_t>(t.size()));
  return t;
}

FontBytes cmap_format12(const std::vector<Format12Group>& groups) {
  FontBytes t;
  put16(t, 12);
  put16(t, 0);
  // 16 header bytes plus 12 per group.
  put32(t, static_cast<uint32_t>(16 + 12 * groups.size()));
  put32(t, 0);
  put32(t, static_cast<uint32_t>(groups.size()));
  for (const auto& g : groups) {
    put32(t, g.start);
    put32(t, g.end);
    put32(t, g.glyph);
  }
  return t;
}

FontBytes simple_glyph(int seed) {
  FontBytes t;
  put16(t, 1);  // one contour
  put16(t, 0);
  put16(t, 0);
  put16(t, 500);
  put16(t, 500);                                  // bbox
  put16(t, 2);                                    // last point of the contour
  put16(t, 0);                                    // no instructions
  // With the short-vector and same flags clear, each coordinate is a 16-bit delta from the point
  // before.
  for (int i = 0; i < 3; ++i) t.push_back(0x01);  // on curve, 16-bit x and y deltas
  // The seed shifts one x and one y, which makes each glyph's bytes differ.
  const int xs[] = {0, 250 + seed, 250}, ys[] = {0, 0, 500 - seed};
  for (int x : xs) put16(t, static_cast<uint16_t>(x));
  for (int y : ys) put16(t, static_cast<uint16_t>(y));
  return t;
}

FontBytes composite_glyph(const std::vector<Component>& components) {
  FontBytes t;
  put16(t, 0xFFFF);  // numberOfContours -1
  put16(t, 0);
  put16(t, 0);
  put16(t, 500);
  put16(t, 500);
  for (size_t i = 0; i < components.size(); ++i) {
    const Component& c = components[i];
    // The flag bits follow the TrueType composite layout: 0x0001 word arguments, 0x0008 one scale,
    // 0x0040 separate x and y scales, 0x0080 a two-by-two matrix and 0x0020 more components.
    uint16_t flags = 0x0002;  // ARGS_ARE_XY_VALUES
    if (c.word_args) flags |= 0x0001;
    if (c.scale == Component::Scale::One) flags |= 0x0008;
    if (c.scale == Component::Scale::XY) flags |= 0x0040;
    if (c.scale == Component::Scale::TwoByTwo) flags |= 0x0080;
    // The last record lacks 0x0020, which is how a reader knows where the list ends.
    if (i + 1 < components.size()) flags |= 0x0020;
    put16(t, flags);
    put16(t, c.glyph);
    if (c.word_args) {
      put16(t, 10);
      put16(t, 20);
    } else {
      t.push_back(10);
      t.push_back(20);
    }
    const int scale_words = c.scale == Component::Scale::One        ? 1
                            : c.scale == Component::Scale::XY       ? 2
                            : c.scale == Component::Scale::TwoByTwo ? 4
                                                                    : 0;
    // 0x4000 is 1.0 in F2Dot14; words 0 and 3 get it and the rest get 0, so a two-by-two matrix is
    // the identity.
    for (int k = 0; k < scale_words; ++k) put16(t, k == 0 || k == 3 ? 0x4000 : 0);  // 1.0 F2Dot14
  }
  return t;
}

FontBytes SyntheticFont::build() const {
  const auto count = static_cast<uint16_t>(glyphs.size());
  FontBytes glyf, loca;
  for (const FontBytes& g : glyphs) {
    // Short loca stores offset / 2, which is exact because each glyph is padded to a multiple of
    // four.
    if (long_loca)
      put32(loca, static_cast<uint32_t>(glyf.size()));
    else
      put16(loca, static_cast<uint32_t>(glyf.size() / 2));
    // An empty glyph adds no bytes, so its two loca entries are equal and it has no outline.
    glyf.insert(glyf.end(), g.begin(), g.end());
    glyf.resize((glyf.size() + 3) & ~size_t{3}, 0);
  }
  // The closing entry gives the last glyph its end, making count + 1 entries.
  if (long_loca)
    put32(loca, static_cast<uint32_t>(glyf.size()));
  else
    put16(loca, static_cast<uint32_t>(glyf.size() / 2));

  FontBytes cmap;
  put16(cmap, 0);
  put16(cmap, static_cast<uint32_t>(cmaps.size()));
  // Subtable offsets count from the start of cmap, where a 4-byte header and 8 bytes per record
  // come first.
  size_t offset = 4 + 8 * cmaps.size();
  for (const auto& e : cmaps) {
    put16(cmap, e.platform);
    put16(cmap, e.encoding);
    put32(cmap, static_cast<uint32_t>(offset));
    offset += e.subtable.size();
  }
  for (const auto& e : cmaps) cmap.insert(cmap.end(), e.subtable.begin(), e.subtable.end());

  FontBytes hmtx;
  for (uint16_t g = 0; g < count; ++g) {
    // Advance 500 + id and left side bearing 0.
    put16(hmtx, 500 + g);
    put16(hmtx, 0);
  }

  // std::map sorts by tag, so the directory comes out in ascending order, and an extra table with
  // a standard tag replaces that table.
  std::map<std::string, FontBytes> tables = {{"head", head_table(long_loca)},
                                             {"hhea", hhea_table(count)},
                                             {"maxp", maxp_table(count)},
                                             {"hmtx", hmtx},
                                             {"loca", loca},
                                             {"glyf", glyf},
                                             {"cmap", cmap},
                                             {"post", post_table()},
                                             {"name", name_table()}};
  for (const auto& [tag, body] : extra) tables[tag] = body;

  FontBytes out;
  put32(out, 0x00010000);
  put16(out, static_cast<uint32_t>(tables.size()));
  // SearchRange, entrySelector and rangeShift are left zero.
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  // Bodies begin after the 12-byte header and 16 bytes per record; each offset advances by the
  // padded size, so it matches the padding written below.
  size_t at = 12 + 16 * tables.size();
  for (const auto& [tag, body] : tables) {
    out.insert(out.end(), tag.begin(), tag.end());
    put32(out, 0);  // checksums: readers of the input do not check them
    put32(out, static_cast<uint32_t>(at));
    put32(out, static_cast<uint32_t>(body.size()));
    at += (body.size() + 3) & ~size_t{3};
  }
  for (const auto& [tag, body] : tables) {
    out.insert(out.end(), body.begin(), body.end());
    out.resize((out.size() + 3) & ~size_t{3}, 0);
  }
  return out;
}

}  // namespace brisvel::testing
