// Reading and cutting down TrueType (sfnt) font files: the table directory,
// the Unicode cmap, composite glyphs and the same-glyph-id subset written into
// saved documents. The bytes come from system font files and from documents,
// so every read is checked against the end of the file; a read that would run
// past it gives "no glyph" or "not a font", never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace brisvel::fonts {

struct SfntTable {
  char tag[4] = {};
  uint32_t checksum = 0;
  uint32_t offset = 0;
  uint32_t length = 0;

  bool is(std::string_view name) const { return name == std::string_view(tag, 4); }
};

// The tables of a font file; every one lies inside the file.
struct TableDirectory {
  std::vector<SfntTable> tables;
  const SfntTable* find(std::string_view tag) const;
};

// Absent for a file of 5 bytes or less, or one whose directory points outside it.
std::optional<TableDirectory> parse_table_directory(std::span<const uint8_t> font);

// The cmap subtable glyph look-ups read: its offset in the file and format (4 or 12).
struct CmapSubtable {
  size_t offset = 0;
  uint16_t format = 0;
};

// The best Unicode subtable: format 12 over format 4, Windows and Unicode
// platforms over other Unicode encodings; the first of equal rank wins.
std::optional<CmapSubtable> choose_cmap(std::span<const uint8_t> font,
                                        const TableDirectory& tables);

// The glyph of `c` in `cmap`; 0 when there is none or the subtable is damaged.
uint16_t glyph_for(std::span<const uint8_t> font, CmapSubtable cmap, char32_t c);

// A parsed font over bytes someone else owns.
struct SfntFont {
  std::span<const uint8_t> bytes;
  TableDirectory tables;
  CmapSubtable cmap;

  // Absent unless the file has a readable directory and a usable cmap.
  static std::optional<SfntFont> parse(std::span<const uint8_t> bytes);

  uint16_t glyph_for(char32_t c) const { return fonts::glyph_for(bytes, cmap, c); }
  // Whether every character but the space has a glyph.
  bool covers(std::u32string_view text) const;
  // maxp's glyph count; 0 when the font has no readable maxp.
  uint16_t glyph_count() const;
  // Whether the outlines are TrueType glyf/loca ones (not CFF).
  bool has_truetype_outlines() const;

  // `glyphs` (those below the glyph count) and every glyph their composites
  // are built from, at any depth.
  std::set<uint16_t> glyph_closure(const std::set<uint16_t>& glyphs) const;
  // The glyphs of `chars` with their components. A character without a
  // glyph adds nothing: glyph 0 is what "no glyph" looks like.
  std::set<uint16_t> glyphs_for(const std::set<char32_t>& chars) const;

  // The same font with every glyph outside `keep` left empty: glyph ids and
  // the glyph count stay, so character codes and metrics in documents stay
  // valid. Only the tables a PDF reader needs are written, loca in the long
  // format, post without glyph names, every checksum fixed. Absent when a
  // required table is missing or a kept glyph's data lies outside glyf.
  std::optional<std::vector<uint8_t>> build_subset(const std::set<uint16_t>& keep) const;
};

// The sum of `bytes` as big-endian 32-bit words, the last one padded with zeros.
uint32_t sfnt_checksum(std::span<const uint8_t> bytes);

// Big-endian appends, as font tables store their numbers.
void put16(std::vector<uint8_t>& out, uint16_t v);
void put32(std::vector<uint8_t>& out, uint32_t v);

// One table of a font file being written; `tag` is four characters.
struct SfntTableBody {
  std::string_view tag;
  std::vector<uint8_t> data;
};
// A font file of `tables`, given in ascending tag order: the offset table,
// one record per table with its checksum, then the data, each table padded to
// 4 bytes. head's checkSumAdjustment is computed over the whole file.
std::vector<uint8_t> write_sfnt(std::span<const SfntTableBody> tables);

}  // namespace brisvel::fonts
