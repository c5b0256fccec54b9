// Owning wrappers for PDFium handles. Each closes its handle with the library's
// own close function, on the engine thread, exactly once.
#pragma once

#include <utility>

#include "engine/pdfium/pdfium_library.h"

namespace brisvel::pdfium {

template <typename H, void (*PdfiumLibrary::*Close)(H)>
class Owned {
 public:
  Owned() = default;
  Owned(const PdfiumLibrary* lib, H handle) : lib_(lib), handle_(handle) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept
      : lib_(other.lib_), handle_(std::exchange(other.handle_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      reset();
      lib_ = other.lib_;
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~Owned() { reset(); }

  H get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // Ownership moves to the caller.
  H release() { return std::exchange(handle_, nullptr); }
  void reset() {
    if (handle_) (lib_->*Close)(std::exchange(handle_, nullptr));
  }

 private:
  const PdfiumLibrary* lib_ = nullptr;
  H handle_ = nullptr;
};

using DocumentHandle = Owned<FPDF_DOCUMENT, &PdfiumLibrary::FPDF_CloseDocument>;
// A page loaded outside the page cache (previews, tools on memory documents).
// Pages of open documents live in their PageCache, which closes them with the
// form hook first.
using PageHandle = Owned<FPDF_PAGE, &PdfiumLibrary::FPDF_ClosePage>;
using BitmapHandle = Owned<FPDF_BITMAP, &PdfiumLibrary::FPDFBitmap_Destroy>;
using TextPageHandle = Owned<FPDF_TEXTPAGE, &PdfiumLibrary::FPDFText_ClosePage>;
using SearchHandle = Owned<FPDF_SCHHANDLE, &PdfiumLibrary::FPDFText_FindClose>;
using AnnotationHandle = Owned<FPDF_ANNOTATION, &PdfiumLibrary::FPDFPage_CloseAnnot>;
// A page object not (or no longer) owned by a page.
using PageObjectHandle = Owned<FPDF_PAGEOBJECT, &PdfiumLibrary::FPDFPageObj_Destroy>;
using FontHandle = Owned<FPDF_FONT, &PdfiumLibrary::FPDFFont_Close>;
using XObjectHandle = Owned<FPDF_XOBJECT, &PdfiumLibrary::FPDF_CloseXObject>;
// A form-fill environment. It must end before its document closes, and the
// info block PDFium was given must outlive it.
using FormHandle = Owned<FPDF_FORMHANDLE, &PdfiumLibrary::FPDFDOC_ExitFormFillEnvironment>;

}  // namespace brisvel::pdfium
