// What a document knows of fonts for new text: its copy of the default font,
// the characters written with it, and the fonts its pages already draw with.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/pdfium/handles.h"

namespace brisvel {

// A font the document's pages draw text with, by base name. PDFium keeps a
// page's fonts only while some loaded page uses them: `handle` is the font as
// found on `page` and is good while that page stays loaded, so users find it
// again through the page (see live_document_font) rather than keep it.
struct FontMapEntry {
  std::string base_name;  // as the document names it, subset tag included
  FPDF_FONT handle = nullptr;
  uint32_t page = 0;
  bool embedded = true;
  std::set<char32_t> chars_drawn;
  uint32_t use_count = 0;  // characters drawn with it
};

struct DocumentFonts {
  // The default font loaded into this document, on first use.
  pdfium::FontHandle default_handle;
  // Characters written with default_handle; they decide the subset at save.
  std::set<char32_t> used_chars;
  // The document already held the whole default font when it was opened: its
  // text may use any glyph of it, so saving must not cut it down. Unknown
  // until the default font is first loaded into the document.
  std::optional<bool> default_font_preexisting;
  std::vector<FontMapEntry> font_map;
};

}  // namespace brisvel
