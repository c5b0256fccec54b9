// Which font carries a new line of text: the decisions of the line-object
// policy as plain data, so they can be checked without PDFium.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisvel::fonts {

// A font of the document, as the font map knows it.
struct DocumentFontFit {
  bool embedded = true;
  // Every character of the new text was already drawn with a font of this name.
  bool drew_every_char = false;
};

enum class LineFont : uint8_t { DefaultFont, DocumentFont, Helvetica, Picture };

// The steps to try for a line, in order; the first that makes an object
// carries the line. `font_name` is the name asked for (none: the default
// policy), `document_font` what the document's font map says of that name,
// `default_font_covers` whether the default font exists and has every glyph.
std::vector<LineFont> policy_steps(std::optional<std::string_view> font_name,
                                   std::optional<DocumentFontFit> document_font,
                                   std::u32string_view text, bool default_font_covers);

// Whether the line is not written in the font it asked for.
bool is_fallback(std::optional<std::string_view> font_name, LineFont carried_by);

// Whether a document font of this name is text written in the default font,
// so that edits to it continue in it: the name's ASCII letters and digits in
// lower case start with the default font's family (or the family documents
// from the Windows build name it by).
bool is_default_font_name(std::string_view name);

// `name` without a subset tag ("ABCDEF+Name" gives "Name").
std::string_view strip_subset_prefix(std::string_view name);

// Whether every character is printable ASCII, which Helvetica shows without
// embedding anything.
bool is_printable_ascii(std::u32string_view text);

// Picture sizes, in pixels: the measured text plus a margin, within what a
// page image may reasonably be.
struct PictureSize {
  int width = 1;
  int height = 1;
};
PictureSize picture_size(double measured_width, double measured_height);

// The alpha of one picture pixel: the requested alpha scaled by the text's coverage.
constexpr uint8_t alpha_from_coverage(uint8_t alpha, uint8_t coverage) {
  return static_cast<uint8_t>(alpha * coverage / 255);
}

// Three picture pixels a point.
inline constexpr double kPicturePixelsPerPoint = 3.0;

}  // namespace brisvel::fonts
