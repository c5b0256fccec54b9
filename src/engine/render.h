// Page bitmaps: render items of open documents and previews of files that are not open.
#pragma once

#include <optional>

#include "engine/pdfium/pdfium_library.h"
#include "protocol/documents.h"

namespace brisvel {

// A bitmap of `width` x `height` pixels onto which the page is rendered at
// (start_x, start_y) with size (size_x, size_y): a tile of a larger rendering
// when the page reaches past the bitmap.
struct PageArea {
  uint32_t width = 0, height = 0;
  int start_x = 0, start_y = 0, size_x = 0, size_y = 0;
};

// BGRx pixels of `area`, white behind the page, rendered with PDFium's render
// `flags`; form fields drawn on top when `form` is given. None when PDFium
// cannot make the bitmap.
std::optional<Pixels> render_page_area(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                       FPDF_FORMHANDLE form, const PageArea& area, int flags);

// Whether PDFium can be asked for this item at all (bitmap 1..16384 on each
// side; page size and clip must fit an int).
bool renderable(const RenderItem& item);

// BGRx pixels of the item, white behind the page, form fields drawn when `form`
// is given. None when PDFium cannot make the bitmap.
std::optional<Pixels> render_item(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                  FPDF_FORMHANDLE form, const RenderItem& item);

// The first page of a file that is not open, `width_px` on its longer side.
// Every failure gives an empty preview, so the start screen stops waiting.
RecentPreview render_preview(const pdfium::PdfiumLibrary& lib, const PreviewItem& item);

}  // namespace brisvel
