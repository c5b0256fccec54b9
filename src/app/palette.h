// The seven colour roles of both themes, and the fixed colours.
#pragma once

#include "gfx/canvas.h"

namespace brisvel {

struct Palette {
  Rgba background, panel, surface, text, text_secondary, border, accent;
};

inline constexpr Palette kLightPalette{rgb_hex(0xE9EAEE), rgb_hex(0xF6F7F9), rgb_hex(0xFFFFFF),
                                       rgb_hex(0x1B1D21), rgb_hex(0x6B7078), rgb_hex(0xD5D8DE),
                                       rgb_hex(0xE5484D)};
inline constexpr Palette kDarkPalette{rgb_hex(0x1B1C1F), rgb_hex(0x26272B), rgb_hex(0x34363B),
                                      rgb_hex(0xECEDEF), rgb_hex(0x9A9EA6), rgb_hex(0x3A3C42),
                                      rgb_hex(0xF2686C)};

inline const Palette& palette_for(bool dark) { return dark ? kDarkPalette : kLightPalette; }

inline constexpr Rgba kPaper = rgb_hex(0xFFFFFF);
inline constexpr Rgba kSelection = rgb_hex(0x3B82F6, 0.32f);
inline constexpr Rgba kSearchHit = rgb_hex(0xFFD400, 0.38f);
inline constexpr Rgba kCurrentSearchHit = rgb_hex(0xFF7A00, 0.50f);
inline constexpr Rgba kToolStroke = rgb_hex(0xE53935);
// The preview of a form field or a visible signature while its box is dragged.
inline constexpr Rgba kFormPreview = rgb_hex(0x2F6FEB, 0.12f);
inline constexpr Rgba kToastBackground = rgb_hex(0x111214, 0.86f);
inline constexpr Rgba kToastText = rgb_hex(0xFFFFFF);

}  // namespace brisvel
