// One line of new text as a page object: the font that carries it chosen by
// the font policy (a document font that can really show it, Helvetica for
// plain ASCII, the embedded default font, else a picture of the text), with
// the metrics the caller needs to stand it on a baseline.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fonts/font_policy.h"
#include "engine/pdfium/handles.h"
#include "protocol/protocol.h"

namespace brisvel {

class DocumentEntry;
class OpContext;
struct FontMapEntry;

namespace fonts {
class DefaultFont;
class TextRasterizer;
}  // namespace fonts

struct LineRequest {
  // A document font's base name, or fonts::kDefaultFontFamily for the
  // embedded default font; none for the default policy.
  std::optional<std::string> font_name;
  std::string text;  // UTF-8, one line
  float size = 12;   // points
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t alpha = 255;
};

struct LineObject {
  // Not yet on a page: the caller positions and inserts it, or lets it go.
  pdfium::PageObjectHandle object;
  fonts::LineFont font = fonts::LineFont::Helvetica;
  // 1 for text; for a picture its size in points, already applied together
  // with the baseline shift.
  double scale_x = 1, scale_y = 1;
  double left = 0;
  double descent = 0;  // -0.22 x size
  double width = 1;
  double height = 0;  // 1.2 x size
  bool fallback = false;
  // Pictures only: each caret position's distance in points from the left
  // edge, one more than the characters; absent when not measured.
  std::optional<std::vector<double>> caret_offsets;
};

// What line objects are made with besides the document.
struct LineServices {
  const pdfium::PdfiumLibrary& lib;
  const fonts::DefaultFont* default_font = nullptr;  // null: the system has none
  fonts::TextRasterizer* rasterizer = nullptr;       // null: no pictures
  // A page of the document, loaded; null when it cannot be.
  std::function<FPDF_PAGE(uint32_t)> page;
};

// The font's base name as the document has it (subset tag included); empty
// when it has none.
std::string base_font_name(const pdfium::PdfiumLibrary& lib, FPDF_FONT font);

// Absent when no step of the policy could make the object.
std::optional<LineObject> make_line_object(const LineServices& services, DocumentEntry& entry,
                                           const LineRequest& request);
std::optional<LineObject> make_line_object(OpContext& context, DocId doc,
                                           const LineRequest& request);

// The pages whose fonts a session on page `page` learns: page-2..page+2 and
// 0..3 that exist, ascending, with `page` itself last.
std::vector<uint32_t> font_map_pages(uint32_t page, uint32_t page_count);

// Replaces the document's font map by the fonts the text of `pages` is drawn
// with, with the characters each drew; pages that do not load add nothing.
void fill_font_map(OpContext& context, DocId doc, std::span<const uint32_t> pages);

// Adds the fonts the text of those pages is drawn with to the document's
// font map, with the characters each drew.
void learn_document_fonts(OpContext& context, DocId doc, uint32_t page);

// The font of a map entry as it is now, found again on its page (loaded if
// need be); null when the page or the font is gone.
FPDF_FONT live_document_font(const LineServices& services, FontMapEntry& font);

}  // namespace brisvel
