#include "engine/ops/page_content.h"

namespace brisvel {

bool regenerate_page_content(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page) {
  const int count = lib.FPDFPage_CountObjects(page);
  for (int i = 0; i < count; ++i) {
    FPDF_PAGEOBJECT object = lib.FPDFPage_GetObject(page, i);
    // The identity leaves the object where it is and marks it changed.
    if (object && lib.FPDFPageObj_HasTransparency(object))
      lib.FPDFPageObj_Transform(object, 1, 0, 0, 1, 0, 0);
  }
  return lib.FPDFPage_GenerateContent(page) != 0;
}

}  // namespace brisvel
