/*
 * Tests the TrueType reader and subsetter against fonts built byte by byte with SyntheticFont:
 * which cmap subtable is chosen, how format 4 and 12 look-ups resolve, how composite glyphs pull
 * in their components and what a subset keeps. A subset is checked three ways: through its table
 * directory and checksums, through the bytes of each kept glyph at its original id, and by
 * FreeType loading it. Every prefix of a font, and copies with one byte changed, go through parse,
 * look-up, closure and subset so that the sanitizer build sees any read outside the bytes. The
 * installed default font is loaded and cut down the same way, and loading is refused for a missing
 * file, empty bytes, a collection, CFF outlines and a font without a Unicode cmap.
 */
#include "fonts/sfnt.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <numeric>

#include "fonts/default_font.h"
#include "fonts/synthetic_font.h"

namespace brisvel::fonts {
namespace {

using testing::be16;
using testing::be32;
using testing::Component;
using testing::FontBytes;
using testing::SyntheticFont;
using Scale = Component::Scale;

// Glyphs: 1..3, 6..8 simple; 4 = composite of 5 (word arguments, one scale);
// 5 = composite of 6 (byte arguments, x and y scale) and 7 (word arguments,
// two by two). A mis-stepped component record loses glyph 7.
std::vector<FontBytes> glyph_set() {
  std::vector<FontBytes> g(10);
  // Each simple glyph takes its id as seed, so no two have the same bytes and a glyph copied to
  // the wrong id shows up.
  for (int i : {0, 1, 2, 3, 6, 7, 8}) g[i] = testing::simple_glyph(i);
  g[4] = testing::composite_glyph({{5, true, Scale::One}});
  g[5] = testing::composite_glyph({{6, false, Scale::XY}, {7, true, Scale::TwoByTwo}});
  return g;  // glyph 9 has no outline
}

SyntheticFont font_with(std::vector<SyntheticFont::Encoding> cmaps, bool long_loca = true) {
  SyntheticFont f;
  f.cmaps = std::move(cmaps);
  f.glyphs = glyph_set();
  f.long_loca = long_loca;
  // The eight-byte kern table is one the subset must drop; the subset test expects only nine named
  // tables.
  f.extra = {{"kern", FontBytes(8, 1)}};
  return f;
}

// 'A' maps to different glyphs in each of the usual subtables.
FontBytes format4_a_to(uint16_t glyph) {
  // The delta is chosen so that 'A' + delta wraps to `glyph` modulo 65536: for glyph 1 the delta
  // is 1 − 65 = 65472, and 65 + 65472 = 65537 wraps to 1.
  return testing::cmap_format4({{'A', 'A', static_cast<uint16_t>(glyph - 'A'), {}}});
}
FontBytes format12_a_to(uint32_t glyph) { return testing::cmap_format12({{'A', 'A', glyph}}); }

std::optional<SfntFont> parsed(const FontBytes& bytes) { return SfntFont::parse(bytes); }

TEST(Cmap, ChoosesTheSubtableByRankThenOrder) {
  struct Case {
    const char* name;
    std::vector<SyntheticFont::Encoding> cmaps;
    uint16_t glyph_of_a;
  };
  // By these cases, format 12 under (3,10) or (0,4) ranks highest, (3,1) and (0,3) come next with
  // the earlier record winning a tie, and (0,0) ranks lowest. A (1,0) subtable is not used, and a
  // format 12 subtable filed under (3,1) loses to the format 4 one there.
  const std::vector<Case> cases = {
      {"format 12 over (3,1) format 4", {{3, 1, format4_a_to(1)}, {3, 10, format12_a_to(2)}}, 2},
      {"(0,4) format 12 ranks with (3,10)",
       {{0, 4, format12_a_to(3)}, {3, 10, format12_a_to(2)}},
       3},
      {"(0,3) and (3,1) tie: the first wins",
       {{0, 3, format4_a_to(1)}, {3, 1, format4_a_to(2)}},
       1},
      {"(3,1) over (0,0)", {{0, 0, format4_a_to(3)}, {3, 1, format4_a_to(2)}}, 2},
      {"(0,0) format 4 when alone", {{0, 0, format4_a_to(3)}}, 3},
      {"(1,0) is no Unicode subtable", {{1, 0, format4_a_to(3)}, {3, 1, format4_a_to(1)}}, 1},
      {"format 12 under (3,1) is not taken for (3,10)",
       {{3, 1, format12_a_to(2)}, {3, 1, format4_a_to(1)}},
       1},
  };
  for (const Case& c : cases) {
    const FontBytes bytes = font_with(c.cmaps).build();
    const auto font = parsed(bytes);
    ASSERT_TRUE(font) << c.name;
    EXPECT_EQ(font->glyph_for(U'A'), c.glyph_of_a) << c.name;
  }
  // With only a (1,0) subtable no Unicode look-up is possible, so parsing fails.
  EXPECT_FALSE(parsed(font_with({{1, 0, format4_a_to(3)}}).build())) << "no usable subtable";
}

TEST(Cmap, LooksUpGlyphsInBothFormats) {
  const FontBytes format4 = testing::cmap_format4({
      {'a', 'c', 1, {3, 0, 4}},    // idRangeOffset: 'a'->4, 'b'->none, 'c'->5
      {0x100, 0x100, 0xFF02, {}},  // delta wraps round: 0x100 + 0xFF02 = 2 mod 65536
      {0xAC00, 0xAC01, static_cast<uint16_t>(6 - 0xAC00), {}},
  });
  const FontBytes format12 =
      testing::cmap_format12({{'A', 'C', 1}, {0x1F600, 0x1F601, 7}, {0x20000, 0x20000, 0x1FFFF}});
  const FontBytes only4 = font_with({{3, 1, format4}}).build();
  // With12 holds both subtables, so every answer comes from format 12 and characters mapped only
  // in format 4 give 0.
  const FontBytes with12 = font_with({{3, 1, format4}, {3, 10, format12}}).build();
  const auto f4 = parsed(only4);
  const auto f12 = parsed(with12);
  ASSERT_TRUE(f4 && f12);
  struct Case {
    char32_t c;
    uint16_t in_format4, in_format12;
  };
  // 0xFFFF gives 0 because cmap_format4 appends the closing 0xFFFF segment with delta 1, and
  // 0xFFFF + 1 wraps to 0.
  for (const Case& c :
       std::vector<Case>{{U'a', 4, 0},
                         {U'b', 0, 0},
                         {U'c', 5, 0},
                         {U'd', 0, 0},
                         {0x100, 2, 0},
                         {0xAC00, 6, 0},
                         {0xAC01, 7, 0},
                         {0xFFFF, 0, 0},
                         {U'A', 0, 1},
                         {U'C', 0, 3},
                         {0x1F600, 0, 7},
                         {0x1F601, 0, 8},
                         {0x1F602, 0, 0},
                         {0x10000 + 'a', 0, 0},  // past the BMP: no format 4 look-up
                         {0x20000, 0, 0}}) {     // glyph id past 65535
    EXPECT_EQ(f4->glyph_for(c.c), c.in_format4) << std::hex << uint32_t(c.c);
    EXPECT_EQ(f12->glyph_for(c.c), c.in_format12) << std::hex << uint32_t(c.c);
  }
  // The space counts as covered although no subtable maps it, while 'b', whose glyphIdArray entry
  // is 0, leaves "abc" uncovered.
  EXPECT_TRUE(f4->covers(U"ac \uAC00"));
  EXPECT_FALSE(f4->covers(U"abc"));
  EXPECT_TRUE(f4->covers(U" "));
}

TEST(Closure, FollowsNestedCompositesThroughEveryArgumentSize) {
  for (bool long_loca : {true, false}) {
    // 'A' maps to the composite glyph 4; short loca stores halved offsets, and both loca forms
    // must give the same closure.
    const FontBytes bytes = font_with({{3, 1, format4_a_to(4)}}, long_loca).build();
    const auto font = parsed(bytes);
    ASSERT_TRUE(font);
    // Two levels deep: 4 brings in 5, and 5 brings in 6 and 7.
    EXPECT_EQ(font->glyph_closure({4}), (std::set<uint16_t>{4, 5, 6, 7})) << long_loca;
    // Glyph 9 is kept though it has no outline; only ids at or past the count of 10 are dropped.
    EXPECT_EQ(font->glyph_closure({1, 9, 10, 500}), (std::set<uint16_t>{1, 9}))
        << "ids past the glyph count are dropped";
    EXPECT_EQ(font->glyphs_for({U'A', U'B'}), (std::set<uint16_t>{4, 5, 6, 7}))
        << "an unmapped character keeps no .notdef";
  }
}

uint32_t whole_sum(const FontBytes& b) { return sfnt_checksum(b); }

TEST(Subset, KeepsGlyphIdsAndCountWithOnlyTheKeptOutlines) {
  for (bool long_loca : {true, false}) {
    const FontBytes original = font_with({{3, 1, format4_a_to(4)}}, long_loca).build();
    const auto font = parsed(original);
    ASSERT_TRUE(font);
    // The closure of 1 and 4 is {1, 4, 5, 6, 7}.
    const std::set<uint16_t> keep = font->glyph_closure({1, 4});
    const auto built = font->build_subset(keep);
    ASSERT_TRUE(built);
    const FontBytes& subset = *built;
    const auto sub = parsed(subset);
    ASSERT_TRUE(sub);

    // The tables a reader needs, in ascending order; the rest is gone.
    std::vector<std::string> tags;
    for (const SfntTable& t : sub->tables.tables) tags.emplace_back(t.tag, 4);
    EXPECT_EQ(tags, (std::vector<std::string>{"cmap", "glyf", "head", "hhea", "hmtx", "loca",
                                              "maxp", "name", "post"}));
    // For nine tables, searchRange is 16 × 8 = 128 for the largest power of two not above 9,
    // entrySelector is log2 8 = 3, and rangeShift is 9 × 16 − 128 = 16.
    EXPECT_EQ(be16(subset, 4), 9);
    EXPECT_EQ(be16(subset, 6), 128);  // searchRange
    EXPECT_EQ(be16(subset, 8), 3);    // entrySelector
    EXPECT_EQ(be16(subset, 10), 16);  // rangeShift

    // Same glyph count and metrics; kept glyphs byte for byte at their ids.
    EXPECT_EQ(sub->glyph_count(), 10);
    const auto same_table = [&](const char* tag) {
      const SfntTable* a = font->tables.find(tag);
      const SfntTable* b = sub->tables.find(tag);
      return a && b &&
             std::equal(original.begin() + a->offset, original.begin() + a->offset + a->length,
                        subset.begin() + b->offset, subset.begin() + b->offset + b->length);
    };
    // These tables must be copied unchanged, so the glyph count, widths and character map stay as
    // they were.
    EXPECT_TRUE(same_table("maxp"));
    EXPECT_TRUE(same_table("hmtx"));
    EXPECT_TRUE(same_table("cmap"));
    const SfntTable* head = sub->tables.find("head");
    // Both passes, the short-loca input included, expect indexToLocFormat 1 at offset 50, so the
    // subset is always written with long offsets.
    EXPECT_EQ(be16(subset, head->offset + 50), 1) << "long loca";
    const SfntTable* post = sub->tables.find("post");
    // Post is cut to a version 3 header of 32 bytes, without glyph names.
    EXPECT_EQ(post->length, 32u);
    EXPECT_EQ(be32(subset, post->offset), 0x00030000u);

    const SfntTable* loca = sub->tables.find("loca");
    const SfntTable* glyf = sub->tables.find("glyf");
    // Long loca has one entry per glyph plus a closing one: 4 × (10 + 1) bytes.
    EXPECT_EQ(loca->length, 4u * 11);
    const std::vector<FontBytes> glyphs = glyph_set();
    for (uint16_t g = 0; g < 10; ++g) {
      const uint32_t begin = be32(subset, loca->offset + 4 * g);
      const uint32_t end = be32(subset, loca->offset + 4 * g + 4);
      ASSERT_LE(begin, end);
      ASSERT_LE(end, glyf->length);
      FontBytes data(subset.begin() + glyf->offset + begin, subset.begin() + glyf->offset + end);
      // Glyphs are padded inside glyf, so the copy is cut to the original length before comparing;
      // a dropped glyph must come out empty.
      data.resize(keep.contains(g) ? glyphs[g].size() : 0);  // less the padding
      EXPECT_EQ(data, keep.contains(g) ? glyphs[g] : FontBytes{}) << "glyph " << g;
      if (!keep.contains(g)) {
        EXPECT_EQ(begin, end) << "glyph " << g;
      }
    }

    // Checksums: each table's, and the whole file's through checkSumAdjustment.
    EXPECT_EQ(whole_sum(subset), 0xB1B0AFBAu);
    for (const SfntTable& t : sub->tables.tables) {
      FontBytes body(subset.begin() + t.offset, subset.begin() + t.offset + t.length);
      // A table's checksum is taken with checkSumAdjustment, bytes 8 to 11 of head, counted as
      // zero.
      if (t.is("head")) std::fill(body.begin() + 8, body.begin() + 12, 0);
      EXPECT_EQ(t.checksum, sfnt_checksum(body)) << std::string(t.tag, 4);
    }

    // FreeType reads it: the kept glyphs have outlines, the others none.
    FT_Library ft = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(ft, subset.data(), static_cast<FT_Long>(subset.size()), 0, &face),
              0);
    EXPECT_EQ(face->num_glyphs, 10);
    for (uint16_t g = 0; g < 10; ++g) {
      // Loading unscaled and unhinted leaves only the outline data to decide whether points
      // appear.
      ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0) << g;
      const bool drawn = face->glyph->outline.n_points > 0;
      EXPECT_EQ(drawn, keep.contains(g) && g != 9) << "glyph " << g;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
  }
}

TEST(Subset, RefusesWhatItCannotBuild) {
  SyntheticFont f = font_with({{3, 1, format4_a_to(4)}});
  const FontBytes bytes = f.build();
  const auto font = parsed(bytes);
  ASSERT_TRUE(font);
  // A loca pointing past glyf: the kept glyph cannot be copied.
  FontBytes damaged = bytes;
  const SfntTable* loca = font->tables.find("loca");
  const SfntTable* glyf = font->tables.find("glyf");
  // Sets the high byte of long loca entry 2, the end of glyph 1, to 0x7F, which puts that end far
  // past glyf.
  damaged[loca->offset + 4 * 2] = 0x7F;
  const auto bad = parsed(damaged);
  // Parsing alone does not check loca entries; the broken entry matters only when glyph 1 is
  // copied.
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad->build_subset({1}));
  EXPECT_TRUE(bad->build_subset({3})) << "glyph 1's broken entry does not matter when not kept";
  (void)glyf;
}

// Every prefix of a font and bytes changed all over it: parsing, look-ups,
// closures and subsets answer or refuse, and never read outside the bytes
// (the sanitizer build checks the reads).
TEST(Sfnt, MalformedInputFailsCleanly) {
  // Both cmap formats are present and the glyphs include composites, so a changed byte can land in
  // any part these calls read.
  const FontBytes whole = font_with({{3, 1, testing::cmap_format4({{'a', 'c', 1, {3, 0, 4}}})},
                                     {3, 10, testing::cmap_format12({{'A', 'C', 4}})}})
                              .build();
  const auto probe = [](const FontBytes& bytes) {
    // A copy of exactly this size, so reading past it is caught.
    std::vector<uint8_t> exact(bytes);
    exact.shrink_to_fit();
    if (auto font = SfntFont::parse(exact)) {
      for (char32_t c : {U'a', U'b', U'c', U'A', U'C', char32_t{0x1F600}}) (void)font->glyph_for(c);
      const auto keep = font->glyph_closure({1, 2, 3, 4, 5, 6, 7, 8, 9});
      (void)font->build_subset(keep);
    }
  };
  // Every length from empty to the whole file, both ends included.
  for (size_t size = 0; size <= whole.size(); ++size)
    probe(FontBytes(whole.begin(), whole.begin() + size));
  // Each byte in turn is set to 0x00, 0xFF and 0x80, one change per copy.
  for (size_t at = 0; at < whole.size(); ++at)
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80}}) {
      FontBytes changed = whole;
      changed[at] = value;
      probe(changed);
    }
  // Five bytes cannot hold even the 12-byte header.
  EXPECT_FALSE(SfntFont::parse(FontBytes(whole.begin(), whole.begin() + 5)));
  // With ten tables, nine plus kern, the directory needs 12 + 16 × 10 = 172 bytes, so a 100-byte
  // prefix cannot hold it.
  EXPECT_FALSE(parse_table_directory(FontBytes(whole.begin(), whole.begin() + 100)))
      << "a directory that points outside the file";
}

// The program's own default font, as fontconfig finds it: a single TrueType
// font whose Hangul subset keeps every glyph id and FreeType still reads.
TEST(DefaultFont, NanumGothicIsFoundAndCutDownToThreeSyllables) {
  const DefaultFont* font = default_font();
  ASSERT_NE(font, nullptr) << "run tools/setup.sh (fonts-nanum)";
  EXPECT_EQ(font, default_font()) << "loaded once";
  EXPECT_TRUE(font->covers(U"가나다 Hello"));
  EXPECT_FALSE(font->covers(U"\U0001F600"));
  // The stored digest must be the SHA-256 of the loaded bytes.
  EXPECT_EQ(sha256(font->bytes()), font->digest());
  const SfntFont& sfnt = font->sfnt();
  const std::set<uint16_t> keep = sfnt.glyphs_for({U'가', U'나', U'다'});
  // Each syllable maps straight to one glyph with no components, so the closure adds nothing.
  EXPECT_EQ(keep.size(), 3u) << "Hangul syllables are simple glyphs";
  const auto subset = sfnt.build_subset(keep);
  ASSERT_TRUE(subset);
  EXPECT_LT(subset->size(), font->bytes().size() / 10);
  // The same whole-file sum as the synthetic subset must hold.
  EXPECT_EQ(sfnt_checksum(*subset), 0xB1B0AFBAu);

  FT_Library ft = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&ft), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(ft, subset->data(), static_cast<FT_Long>(subset->size()), 0, &face),
            0);
  // The subset keeps the full glyph count, so glyph ids still match the original font.
  EXPECT_EQ(face->num_glyphs, sfnt.glyph_count());
  // '라' and 'A' are still mapped by the copied cmap but were not kept, so they must load with no
  // points.
  for (char32_t c : {U'가', U'나', U'다', U'라', U'A'}) {
    const FT_UInt g = FT_Get_Char_Index(face, c);
    EXPECT_EQ(g, font->glyph_for(c));
    ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    EXPECT_EQ(face->glyph->outline.n_points > 0, keep.contains(static_cast<uint16_t>(g)))
        << uint32_t(c);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
}

TEST(DefaultFont, RefusesWhatCannotServe) {
  EXPECT_FALSE(DefaultFont::load("/nonexistent/font.ttf"));
  EXPECT_FALSE(DefaultFont::from_bytes({}));
  // A collection and a CFF font: one FontFile2 of glyf outlines is what PDF text needs.
  FontBytes collection = font_with({{3, 1, format4_a_to(1)}}).build();
  // The first four bytes are the sfnt version tag: "ttcf" marks a font collection and "OTTO" CFF
  // outlines.
  std::copy_n("ttcf", 4, collection.begin());
  EXPECT_FALSE(DefaultFont::from_bytes(collection));
  FontBytes cff = font_with({{3, 1, format4_a_to(1)}}).build();
  std::copy_n("OTTO", 4, cff.begin());
  EXPECT_FALSE(DefaultFont::from_bytes(cff));
  SyntheticFont without_outlines = font_with({{3, 1, format4_a_to(1)}});
  // Adding a CFF table is enough for refusal, even though glyf and loca are still present.
  without_outlines.extra = {{"CFF ", FontBytes(8, 0)}};
  EXPECT_FALSE(DefaultFont::from_bytes(without_outlines.build()));
  EXPECT_FALSE(DefaultFont::from_bytes(font_with({{1, 0, format4_a_to(1)}}).build()))
      << "no Unicode cmap";
  EXPECT_TRUE(DefaultFont::from_bytes(font_with({{3, 1, format4_a_to(1)}}).build()));
}

TEST(Sfnt, ChecksumPadsTheLastWord) {
  EXPECT_EQ(sfnt_checksum(FontBytes{}), 0u);
  // The last word is padded with zeros, so the fifth byte counts as 0x05000000.
  EXPECT_EQ(sfnt_checksum(FontBytes{1, 2, 3, 4, 5}), 0x01020304u + 0x05000000u);
  // 0xFFFFFFFF + 2 overflows 32 bits and leaves 1.
  EXPECT_EQ(sfnt_checksum(FontBytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2}), 1u) << "wraps round";
}

}  // namespace
}  // namespace brisvel::fonts
