// The characters of a page and their boxes in display points, as selection,
// copy and find see them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/pdfium/pdfium_library.h"
#include "text/line_boxes.h"
#include "protocol/documents.h"
#include "protocol/text.h"

namespace brisvel {

class OpContext;

// Characters with their boxes, one box per character.
struct PageChars {
  std::vector<char32_t> chars;
  std::vector<CharBox> boxes;
};

// The boxes of the text page's characters first..end-1, in display points:
// mapped through FPDF_PageToDevice on a device of 64 units per point, so the
// page's /Rotate applies and every value is a multiple of 1/64. A character
// without a usable box gets the all-zero box. `size` is the displayed page size.
std::vector<CharBox> char_boxes(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                FPDF_TEXTPAGE text, PageSize size, int first, int end);

// Turns PDFium's per-index values into characters. A high surrogate followed by
// a low one becomes one character whose box covers both; any other surrogate,
// and anything past U+10FFFF, becomes U+FFFD. U+0000, U+FFFE and U+FFFF are
// kept: they hold a place in the text, and only the copied text leaves them out.
PageChars join_code_units(std::span<const uint32_t> units, std::span<const CharBox> boxes);

// The displayed size of a page of an open document; 595 x 842 when unknown.
PageSize displayed_page_size(OpContext& context, DocId doc, uint32_t page);

// PDFium's per-index values of a page's text, unjoined. Empty when the page
// or its text cannot be loaded.
std::vector<uint32_t> page_code_units(OpContext& context, DocId doc, uint32_t page);

// The text of one page. Empty when the page or its text cannot be loaded.
PageChars load_page_text(OpContext& context, DocId doc, uint32_t page);

// Answers LoadPageText with exactly one PageTextLoaded.
void handle(OpContext& context, const LoadPageText& request);

}  // namespace brisvel
