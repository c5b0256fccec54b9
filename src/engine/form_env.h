// The form-fill environment of a document with an AcroForm.
#pragma once

#include <memory>

#include "engine/pdfium/pdfium_library.h"

namespace brisvel {

// PDFium keeps a pointer to the info block for the life of the environment, so
// the block lives on the heap and never moves. `changed` sits right after the
// info and is set by the change callback.
struct FormBlock {
  FPDF_FORMFILLINFO info{};
  bool changed = false;
};

struct FormEnvironment {
  std::unique_ptr<FormBlock> block;
  FPDF_FORMHANDLE handle = nullptr;
  bool focused = false;
};

// None when the document has no AcroForm or PDFium refuses the environment.
std::unique_ptr<FormEnvironment> make_form_environment(const pdfium::PdfiumLibrary& lib,
                                                       FPDF_DOCUMENT document);
void exit_form_environment(const pdfium::PdfiumLibrary& lib, FormEnvironment& form);

}  // namespace brisvel
