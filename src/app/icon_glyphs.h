// Toolbar items keep their own glyph keys, Private Use Area code points. The
// icon font we draw with (Debian's fonts-material-design-icons-iconfont)
// numbers its icons differently, so each key is mapped to an icon here and
// nowhere else; a key outside the Private Use Area is a plain character.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gfx/canvas.h"

namespace brisvel {

// The family the canvas's glyph format asks for, and the file the program
// registers so the icons do not depend on the font cache being current.
inline constexpr std::string_view kIconFontFamily = "Material Icons";
inline constexpr std::string_view kIconFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

struct IconGlyph {
  char32_t key = 0;   // as the toolbar table names it
  char32_t icon = 0;  // the icon font's code point
  // The icon's name in the font's code point list, so a reader can check the
  // number against the list and see which picture was meant.
  std::string_view name;
};

std::span<const IconGlyph> icon_glyphs();

// U+E000..U+F8FF.
bool is_private_use(char32_t c);

// None for a key the table does not know.
std::optional<char32_t> icon_for(char32_t key);

std::string utf8(char32_t c);

// What to hand draw_text for a toolbar glyph: the icon in the glyph format for
// a Private Use Area key, the character itself in the body format otherwise.
// An unknown Private Use Area key gives empty text: a wrong picture would be
// worse than none, and the label still shows in the tooltip.
struct GlyphText {
  std::string text;
  TextFormat format = TextFormat::Body;
};
GlyphText glyph_text(char32_t key);

}  // namespace brisvel
