#include "app/icon_glyphs.h"

#include <algorithm>
#include <array>

namespace brisvel {
namespace {

// Chosen for what a user reads at 16 pixels, not for the name's likeness:
// an outline square and ring for the shape tools, a squiggle for the pen, a
// form with boxes for form fields, a box with an arrow out for extracting.
constexpr std::array<IconGlyph, 30> kIcons{{
    {0xE8E5, 0xE2C8, "folder_open"},           // Open
    {0xE74E, 0xEB60, "save_as"},               // Save as
    {0xE749, 0xE8AD, "print"},                 // Print
    {0xE8A0, 0xE9B0, "grid_view"},             // Page thumbnails
    {0xE8A4, 0xE598, "bookmark_add"},          // Bookmark this page
    {0xE721, 0xE8B6, "search"},                // Find
    {0xE71F, 0xE900, "zoom_out"},              // Zoom out
    {0xE8A3, 0xE8FF, "zoom_in"},               // Zoom in
    {0xE740, 0xEA10, "fit_screen"},            // Fit width
    {0xE7E6, 0xE22B, "border_color"},          // Highlight
    {0xE8DC, 0xE249, "format_underlined"},     // Underline
    {0xEDE0, 0xE246, "format_strikethrough"},  // Strikethrough
    {0xED63, 0xE155, "gesture"},               // Pen
    {0xE739, 0xE3C6, "crop_square"},           // Rectangle
    {0xEA3A, 0xE40C, "panorama_fish_eye"},     // Ellipse
    {0xE70B, 0xF1FC, "sticky_note_2"},         // Note
    {0xE70F, 0xE745, "edit_note"},             // Edit text
    {0xE8D2, 0xE262, "text_fields"},           // Add text
    {0xEB9F, 0xE43E, "add_photo_alternate"},   // Insert image
    {0xE73A, 0xE172, "ballot"},                // Create form fields
    {0xE7B5, 0xE06B, "branding_watermark"},    // Add a watermark
    {0xE7A7, 0xE166, "undo"},                  // Undo
    {0xE8C8, 0xEBBE, "output"},                // Extract pages
    {0xE7AD, 0xE41A, "rotate_right"},          // Rotate pages
    {0xE7A8, 0xE3BE, "crop"},                  // Crop pages
    {0xEA3C, 0xE0B3, "call_merge"},            // Merge all open documents
    {0xE73F, 0xE94D, "compress"},              // Make the file smaller
    {0xE8D7, 0xE7AF, "workspace_premium"},     // Sign with a certificate
    {0xE72E, 0xE897, "lock"},                  // Add a password
    {0xE8AB, 0xEB7D, "difference"},            // Compare
}};

}  // namespace

std::span<const IconGlyph> icon_glyphs() { return kIcons; }

bool is_private_use(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

std::optional<char32_t> icon_for(char32_t key) {
  auto found = std::find_if(kIcons.begin(), kIcons.end(),
                            [key](const IconGlyph& glyph) { return glyph.key == key; });
  if (found == kIcons.end()) return std::nullopt;
  return found->icon;
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

GlyphText glyph_text(char32_t key) {
  if (!is_private_use(key)) return {utf8(key), TextFormat::Body};
  if (auto icon = icon_for(key)) return {utf8(*icon), TextFormat::Glyph};
  return {{}, TextFormat::Glyph};
}

}  // namespace brisvel
