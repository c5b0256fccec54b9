// Writing a page's content again after its objects changed, the one way every
// edit does it.
#pragma once

#include "engine/pdfium/pdfium_library.h"

namespace brisvel {

// FPDFPage_GenerateContent, with see-through objects written again as well.
// PDFium writes only the content streams whose objects changed and then drops
// the graphics states no written stream names; on a page read again from the
// document it no longer knows that an untouched stream names one, so a faint
// stamp or any object with an alpha, a blend mode or a soft mask would lose
// its graphics state in the saved file. Marking such objects changed has
// their streams written too, and their states named again.
bool regenerate_page_content(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page);

}  // namespace brisvel
