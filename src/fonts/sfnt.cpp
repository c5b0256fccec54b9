/*
 * Parses sfnt font files and writes new ones. parse_table_directory and choose_cmap turn raw bytes
 * into a TableDirectory and a CmapSubtable, and glyph_for reads format 4 or 12 subtables through
 * the bounds-checked Reader. For saving, glyphs_for maps characters to glyph ids, and
 * glyph_closure adds the components of composite glyphs, found through GlyphLocator's loca/glyf
 * look-ups. build_subset then copies only the kept glyph data into a new glyf, with long loca
 * offsets, and hands the kept tables to write_sfnt. An SfntFont holds only a span, so its bytes
 * must outlive it.
 */
#include "fonts/sfnt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace brisvel::fonts {
namespace {

// Big-endian reads that answer "absent" past the end instead of reading it.
struct Reader {
  std::span<const uint8_t> data;

  // The test is written as count <= size - at, after checking at <= size, so neither at + count
  // nor the subtraction can wrap around.
  bool has(size_t at, size_t count) const { return at <= data.size() && count <= data.size() - at; }
  std::optional<uint16_t> u16(size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
  }
  std::optional<uint32_t> u32(size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
           data[at + 3];
  }
};

void write32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Rounds the size up to a multiple of 4 with zero bytes: 13 becomes 16, and 16 stays 16.
void pad4(std::vector<uint8_t>& out) { out.resize((out.size() + 3) & ~size_t{3}, 0); }

// Rank of a cmap encoding record for its subtable's format; 0 is unusable.
int cmap_rank(uint16_t platform, uint16_t encoding, uint16_t format) {
  // Examples: (3,10, format 12) ranks 3; (3,1, format 4) ranks 2; (0,0, format 4) ranks 1; (1,0,
  // format 4) and (3,1, format 12) rank 0.
  const bool unicode_full = platform == 0 && (encoding == 4 || encoding == 6);
  if (format == 12) return (platform == 3 && encoding == 10) || unicode_full ? 3 : 0;
  if (format != 4) return 0;
  if ((platform == 3 && encoding == 1) || (platform == 0 && encoding == 3)) return 2;
  return platform == 0 ? 1 : 0;
}

// Format 4 keeps segCountX2 at +6 and endCodes at +14; a 2-byte pad follows them before
// startCodes, then idDelta and idRangeOffset arrays of equal length. Codes above the BMP cannot be
// in it.
uint16_t glyph_format4(const Reader& r, size_t at, char32_t c) {
  if (c > 0xFFFF) return 0;
  const auto seg_x2 = r.u16(at + 6);
  if (!seg_x2) return 0;
  const size_t segments = *seg_x2 / 2;
  const size_t ends = at + 14, starts = ends + 2 * segments + 2;
  const size_t deltas = starts + 2 * segments, range_offsets = deltas + 2 * segments;
  // The first segment whose end is at or past the code: end codes ascend.
  size_t low = 0, high = segments;
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const auto end = r.u16(ends + 2 * mid);
    if (!end) return 0;
    if (*end < c)
      low = mid + 1;
    else
      high = mid;
  }
  // No segment ends at or past the code.
  if (low == segments) return 0;
  const auto start = r.u16(starts + 2 * low), delta = r.u16(deltas + 2 * low);
  const size_t range_at = range_offsets + 2 * low;
  const auto range_offset = r.u16(range_at);
  if (!start || !delta || !range_offset || *start > c) return 0;
  // The sum wraps to 16 bits: c 0x41 with delta 0xFFE2 gives 0x10023, kept as glyph 0x23.
  if (*range_offset == 0) return static_cast<uint16_t>(c + *delta);
  // idRangeOffset counts bytes from its own position, so the glyphIdArray entry lies that far past
  // range_at plus two bytes per code after the segment start. A zero entry stays 0, without the
  // delta.
  const auto glyph = r.u16(range_at + *range_offset + 2 * (c - *start));
  if (!glyph || *glyph == 0) return 0;
  return static_cast<uint16_t>(*glyph + *delta);
}

// Format 12 keeps numGroups at +12 and then 12-byte groups of startChar, endChar and startGlyph.
// Checking every group's bytes up front keeps the unchecked dereferences in the search in range.
uint16_t glyph_format12(const Reader& r, size_t at, char32_t c) {
  const auto count = r.u32(at + 12);
  if (!count || !r.has(at + 16, size_t{*count} * 12)) return 0;
  size_t low = 0, high = *count;
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const size_t group = at + 16 + 12 * mid;
    const uint32_t first = *r.u32(group), last = *r.u32(group + 4);
    if (c < first) {
      high = mid;
    } else if (c > last) {
      low = mid + 1;
    } else {
      // Widened to 64 bits; a glyph id past 0xFFFF is treated as no glyph.
      const uint64_t glyph = uint64_t{*r.u32(group + 8)} + (c - first);
      return glyph > 0xFFFF ? 0 : static_cast<uint16_t>(glyph);
    }
  }
  return 0;
}

// Tables a subset keeps, in ascending tag order.
constexpr std::array<std::string_view, 14> kSubsetTables = {"OS/2", "cmap", "cvt ", "fpgm", "gasp",
                                                            "glyf", "head", "hhea", "hmtx", "loca",
                                                            "maxp", "name", "post", "prep"};

// Byte offsets inside head of indexToLocFormat and checkSumAdjustment. The adjustment is chosen so
// that the whole file sums to kChecksumMagic.
constexpr size_t kHeadLocFormat = 50;
constexpr size_t kHeadChecksumAdjustment = 8;
constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;

// Where a glyph's data lies inside glyf, through loca.
struct GlyphLocator {
  Reader r;
  const SfntTable* loca = nullptr;
  const SfntTable* glyf = nullptr;
  bool long_offsets = false;
  uint16_t count = 0;

  // The glyph's bytes as [begin, end) in the file; absent when loca or glyf
  // cannot hold them.
  std::optional<std::pair<size_t, size_t>> data(uint16_t glyph) const {
    if (!loca || !glyf || glyph >= count) return std::nullopt;
    const size_t entry = long_offsets ? 4 : 2;
    // Needs room for entries glyph and glyph + 1: glyph 3 with short offsets needs 10 bytes of
    // loca.
    if (size_t{glyph + 1u} * entry + entry > loca->length) return std::nullopt;
    std::optional<uint32_t> first, next;
    if (long_offsets) {
      first = r.u32(loca->offset + 4 * size_t{glyph});
      next = r.u32(loca->offset + 4 * size_t{glyph} + 4);
    } else {
      const auto a = r.u16(loca->offset + 2 * size_t{glyph});
      const auto b = r.u16(loca->offset + 2 * size_t{glyph} + 2);
      // Short loca entries store half the byte offset: 0x0123 means byte 0x246 of glyf.
      if (a) first = 2u * *a;
      if (b) next = 2u * *b;
    }
    // A glyph with first == next has no outline; an empty range is still returned.
    if (!first || !next || *first > *next || *next > glyf->length) return std::nullopt;
    return std::pair<size_t, size_t>{glyf->offset + *first, glyf->offset + *next};
  }
};

std::optional<GlyphLocator> locator(const SfntFont& font) {
  const SfntTable* head = font.tables.find("head");
  const Reader r{font.bytes};
  // indexToLocFormat needs 52 bytes of head. The directory keeps head inside the file, so the
  // unchecked read that follows is in range.
  if (!head || head->length < kHeadLocFormat + 2) return std::nullopt;
  GlyphLocator at{r, font.tables.find("loca"), font.tables.find("glyf")};
  at.long_offsets = *r.u16(head->offset + kHeadLocFormat) != 0;
  at.count = font.glyph_count();
  if (!at.loca || !at.glyf || at.count == 0) return std::nullopt;
  return at;
}

// Components named by a composite glyph's records, in order.
std::vector<uint16_t> components(const Reader& r, size_t begin, size_t end) {
  std::vector<uint16_t> found;
  // A glyph header is numberOfContours plus a 4-value bounding box, 10 bytes in all. Only a
  // negative contour count marks a composite.
  if (end - begin <= 10) return found;
  const auto contours = r.u16(begin);
  if (!contours || static_cast<int16_t>(*contours) >= 0) return found;
  constexpr uint16_t kArgsAreWords = 0x0001, kScale = 0x0008, kMoreComponents = 0x0020;
  constexpr uint16_t kXYScale = 0x0040, kTwoByTwo = 0x0080;
  size_t at = begin + 10;
  // Starts as if more components follow. Each record is flags and a glyph index, then 2 or 4
  // argument bytes and optional scale, x/y scale or 2×2 matrix fields. A record whose first 4
  // bytes would cross the glyph's end stops the walk.
  for (uint16_t flags = kMoreComponents; flags & kMoreComponents;) {
    if (at + 4 > end) break;
    flags = *r.u16(at);
    found.push_back(*r.u16(at + 2));
    at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
    if (flags & kScale) at += 2;
    if (flags & kXYScale) at += 4;
    if (flags & kTwoByTwo) at += 8;
  }
  return found;
}

}  // namespace

const SfntTable* TableDirectory::find(std::string_view tag) const {
  // Linear scan; with duplicate tags the first one wins.
  for (const SfntTable& table : tables)
    if (table.is(tag)) return &table;
  return nullptr;
}

std::optional<TableDirectory> parse_table_directory(std::span<const uint8_t> font) {
  const Reader r{font};
  if (font.size() <= 5) return std::nullopt;
  const auto count = r.u16(4);
  // numTables sits at offset 4, and the 16-byte records start at 12. A single table lying outside
  // the file rejects the whole directory.
  if (!count || !r.has(12, size_t{*count} * 16)) return std::nullopt;
  TableDirectory directory;
  for (size_t i = 0; i < *count; ++i) {
    const size_t entry = 12 + 16 * i;
    SfntTable table;
    std::memcpy(table.tag, font.data() + entry, 4);
    table.checksum = *r.u32(entry + 4);
    table.offset = *r.u32(entry + 8);
    table.length = *r.u32(entry + 12);
    if (!r.has(table.offset, table.length)) return std::nullopt;
    directory.tables.push_back(table);
  }
  return directory;
}

std::optional<CmapSubtable> choose_cmap(std::span<const uint8_t> font,
                                        const TableDirectory& tables) {
  const SfntTable* cmap = tables.find("cmap");
  if (!cmap) return std::nullopt;
  // Records and formats are read no further than the end of cmap.
  const Reader r{font.first(size_t{cmap->offset} + cmap->length)};
  const auto records = r.u16(cmap->offset + 2);
  if (!records) return std::nullopt;
  std::optional<CmapSubtable> best;
  int best_rank = 0;
  for (size_t i = 0; i < *records; ++i) {
    const size_t entry = cmap->offset + 4 + 8 * i;
    const auto platform = r.u16(entry), encoding = r.u16(entry + 2);
    const auto offset = r.u32(entry + 4);
    // A record that runs past cmap ends the scan. A subtable whose format cannot be read is only
    // skipped.
    if (!platform || !encoding || !offset) break;
    const size_t at = size_t{cmap->offset} + *offset;
    const auto format = r.u16(at);
    if (!format) continue;
    const int rank = cmap_rank(*platform, *encoding, *format);
    // A strict comparison from 0 keeps the first of equal rank and never picks a rank-0 subtable.
    if (rank > best_rank) {
      best_rank = rank;
      best = CmapSubtable{at, *format};
    }
  }
  return best;
}

uint16_t glyph_for(std::span<const uint8_t> font, CmapSubtable cmap, char32_t c) {
  const Reader r{font};
  if (cmap.format == 4) return glyph_format4(r, cmap.offset, c);
  if (cmap.format == 12) return glyph_format12(r, cmap.offset, c);
  return 0;
}

std::optional<SfntFont> SfntFont::parse(std::span<const uint8_t> bytes) {
  auto tables = parse_table_directory(bytes);
  if (!tables) return std::nullopt;
  auto cmap = choose_cmap(bytes, *tables);
  if (!cmap) return std::nullopt;
  return SfntFont{bytes, std::move(*tables), *cmap};
}

bool SfntFont::covers(std::u32string_view text) const {
  // An empty text is covered.
  return std::all_of(text.begin(), text.end(),
                     [&](char32_t c) { return c == U' ' || glyph_for(c) != 0; });
}

uint16_t SfntFont::glyph_count() const {
  const SfntTable* maxp = tables.find("maxp");
  // numGlyphs is the u16 at offset 4 of maxp.
  if (!maxp || maxp->length < 6) return 0;
  return Reader{bytes}.u16(maxp->offset + 4).value_or(0);
}

bool SfntFont::has_truetype_outlines() const {
  return tables.find("glyf") && tables.find("loca") && !tables.find("CFF ");
}

std::set<uint16_t> SfntFont::glyph_closure(const std::set<uint16_t>& glyphs) const {
  const uint16_t count = glyph_count();
  std::set<uint16_t> kept;
  for (uint16_t g : glyphs)
    if (g < count) kept.insert(g);
  const auto at = locator(*this);
  // Without a locator, the ids below the count come back without their components.
  if (!at) return kept;
  std::vector<uint16_t> pending(kept.begin(), kept.end());
  while (!pending.empty()) {
    const uint16_t glyph = pending.back();
    pending.pop_back();
    const auto data = at->data(glyph);
    if (!data) continue;
    for (uint16_t component : components(at->r, data->first, data->second))
      if (component < count && kept.insert(component).second) pending.push_back(component);
  }
  return kept;
}

std::set<uint16_t> SfntFont::glyphs_for(const std::set<char32_t>& chars) const {
  std::set<uint16_t> glyphs;
  for (char32_t c : chars) glyphs.insert(glyph_for(c));
  // Characters without a glyph looked up 0; dropping it keeps the notdef glyph out unless a
  // composite names it.
  glyphs.erase(0);
  return glyph_closure(glyphs);
}

std::optional<std::vector<uint8_t>> SfntFont::build_subset(const std::set<uint16_t>& keep) const {
  const auto at = locator(*this);
  const SfntTable* head = tables.find("head");
  if (!at || !head) return std::nullopt;

  std::vector<uint8_t> glyf, loca;
  for (uint32_t g = 0; g < at->count; ++g) {
    // Every glyph gets a loca entry; a dropped one repeats the next offset and so is empty.
    // Keeping only glyph 1, with 20 bytes, of three glyphs gives loca 0, 0, 20, 20.
    put32(loca, static_cast<uint32_t>(glyf.size()));
    if (!keep.contains(static_cast<uint16_t>(g))) continue;
    const auto data = at->data(static_cast<uint16_t>(g));
    if (!data) return std::nullopt;
    glyf.insert(glyf.end(), bytes.begin() + data->first, bytes.begin() + data->second);
    pad4(glyf);
  }
  put32(loca, static_cast<uint32_t>(glyf.size()));

  std::vector<SfntTableBody> bodies;
  // Walking kSubsetTables gives write_sfnt the ascending order it needs; tables not listed are
  // dropped.
  for (std::string_view tag : kSubsetTables) {
    const SfntTable* table = tables.find(tag);
    if (!table) continue;
    const auto original = bytes.subspan(table->offset, table->length);
    std::vector<uint8_t> data;
    if (tag == "glyf") {
      data = std::move(glyf);
    } else if (tag == "loca") {
      data = std::move(loca);
    } else if (tag == "post") {
      // A post of version 3.0 keeps only the 32-byte header and no glyph names; a shorter post is
      // left out.
      if (original.size() < 32) continue;
      data.assign(original.begin(), original.begin() + 32);
      write32(data, 0, 0x00030000);
    } else {
      data.assign(original.begin(), original.end());
      if (tag == "head") {
        // Sets indexToLocFormat to 1, since the rebuilt loca holds 32-bit offsets.
        data[kHeadLocFormat] = 0;
        data[kHeadLocFormat + 1] = 1;
      }
    }
    bodies.push_back({tag, std::move(data)});
  }
  return write_sfnt(bodies);
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

std::vector<uint8_t> write_sfnt(std::span<const SfntTableBody> bodies) {
  const auto n = static_cast<uint16_t>(bodies.size());
  uint16_t selector = 0;
  while ((2u << selector) <= n) ++selector;
  const auto search_range = static_cast<uint16_t>(16u << selector);
  std::vector<uint8_t> out;
  put32(out, 0x00010000);
  put16(out, n);
  put16(out, search_range);
  put16(out, selector);
  put16(out, static_cast<uint16_t>(16u * n - search_range));
  // Table data begins after the 12-byte header and one 16-byte record per table.
  size_t offset = 12 + 16 * size_t{n};
  std::optional<size_t> head_at;
  for (const SfntTableBody& body : bodies) {
    out.insert(out.end(), body.tag.begin(), body.tag.begin() + 4);
    // The adjustment is summed as zero, whatever the caller left in it.
    std::vector<uint8_t> data = body.data;
    if (body.tag == "head" && data.size() >= kHeadChecksumAdjustment + 4) {
      write32(data, kHeadChecksumAdjustment, 0);
      head_at = offset;
    }
    put32(out, sfnt_checksum(data));
    put32(out, static_cast<uint32_t>(offset));
    put32(out, static_cast<uint32_t>(data.size()));
    // Records store the unpadded length, while the next offset advances past the padding.
    offset += (data.size() + 3) & ~size_t{3};
  }
  for (const SfntTableBody& body : bodies) {
    out.insert(out.end(), body.data.begin(), body.data.end());
    pad4(out);
  }
  if (head_at) {
    // body.data may carry a nonzero adjustment, so it is zeroed before the whole file is summed.
    write32(out, *head_at + kHeadChecksumAdjustment, 0);
    write32(out, *head_at + kHeadChecksumAdjustment, kChecksumMagic - sfnt_checksum(out));
  }
  return out;
}

uint32_t sfnt_checksum(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t word = 0;
    // A short last word is padded with zeros: bytes 1 2 3 4 5 sum as 0x01020304 + 0x05000000.
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < bytes.size() ? bytes[i + k] : 0);
    sum += word;
  }
  return sum;
}

}  // namespace brisvel::fonts
