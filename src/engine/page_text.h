// The characters of a page and their boxes in display points, as selection,
// copy and find see them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/pdfium/pdfium_library.h"
#include "engine/protocol.h"

namespace brisvel {

class Engine;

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
PageSize displayed_page_size(Engine& engine, DocId doc, uint32_t page);

// The text of one page. Empty when the page or its text cannot be loaded.
PageChars load_page_text(Engine& engine, DocId doc, uint32_t page);

// Answers LoadPageText with exactly one PageTextLoaded.
void handle_load_page_text(Engine& engine, const LoadPageText& request);

// Adds one character box to the rectangles of a run of text. The box joins the
// last rectangle when the two overlap vertically by more than half the smaller
// height, so a line stays one rectangle even with a superscript in it; otherwise
// it starts a new one. Only the last rectangle grows: a line interrupted by a box
// elsewhere continues as a new rectangle. Boxes with w <= 0 or h <= 0 are skipped.
// Selection, markup and find hits all draw with this one rule.
inline void add_line_box(std::vector<RectF>& rects, const CharBox& box) {
  if (!(box.w > 0) || !(box.h > 0)) return;
  if (!rects.empty()) {
    RectF& last = rects.back();
    const float overlap = std::min(last.y + last.h, box.y + box.h) - std::max(last.y, box.y);
    if (overlap > 0.5f * std::min(last.h, box.h)) {
      const float left = std::min(last.x, box.x), top = std::min(last.y, box.y);
      const float right = std::max(last.x + last.w, box.x + box.w);
      const float bottom = std::max(last.y + last.h, box.y + box.h);
      last = {left, top, right - left, bottom - top};
      return;
    }
  }
  rects.push_back({box.x, box.y, box.w, box.h});
}

}  // namespace brisvel
