// The font the invisible text layer of recognised pages is set in: one glyph,
// half an em wide and a full em high, that every character code maps to. The
// layer is drawn in render mode 3, so the glyph is never seen; its box is what
// text readers measure each character by.
#pragma once

#include <cstdint>
#include <vector>

namespace brisvel::fonts {

// Advance and height of the one glyph, in font units of a 1000-unit em.
inline constexpr uint16_t kGlyphlessAdvance = 500;
inline constexpr uint16_t kGlyphlessHeight = 1000;

// A complete TrueType file of nine tables (cmap, glyf, head, hhea, hmtx, loca,
// maxp, name, post). Glyph 0 is a filled rectangle 0,0-500,1000: readers
// derive character boxes from the outline, and an empty glyph gives boxes of
// no height, which cannot be hit, selected or highlighted and are dropped on
// rotated pages.
std::vector<uint8_t> glyphless_font_bytes();

}  // namespace brisvel::fonts
