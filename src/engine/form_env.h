// The form-fill environment of a document with an AcroForm.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/pdfium/handles.h"

namespace brisvel {

// PDFium keeps a pointer to the info block for the life of the environment, so
// the block lives on the heap and never moves. `changed` sits right after the
// info and is set by the change callback.
struct FormBlock {
  FPDF_FORMFILLINFO info{};
  bool changed = false;
};

// The handle is declared after the block, so the environment ends first.
struct FormEnvironment {
  std::unique_ptr<FormBlock> block;
  pdfium::FormHandle handle;
  bool focused = false;
  // The page of the focused field; meaningful only while `focused`.
  uint32_t focused_page = 0;
};

// The field that has the keyboard: its page, and its full name and value as
// the window shows them (UTF-8).
struct FocusedField {
  uint32_t page = 0;
  std::string name;
  std::string value;
};

// None when no field has the focus (or PDFium cannot say which one has).
// `page` gives the loaded page of an index: a field being typed into holds its
// text in the page's editor until the focus leaves it.
std::optional<FocusedField> focused_field(const pdfium::PdfiumLibrary& lib,
                                          const FormEnvironment& form,
                                          const std::function<FPDF_PAGE(uint32_t)>& page);

// The tint the screen lays over fillable fields, so a user sees where to type.
inline constexpr unsigned char kFormHighlightAlpha = 90;

// While it lives, fields are drawn without that tint: pictures made for output
// show the page as printed, never the screen's hint.
class FormHighlightHidden {
 public:
  FormHighlightHidden(const pdfium::PdfiumLibrary& lib, FormEnvironment* form);
  ~FormHighlightHidden();
  FormHighlightHidden(const FormHighlightHidden&) = delete;
  FormHighlightHidden& operator=(const FormHighlightHidden&) = delete;

 private:
  const pdfium::PdfiumLibrary& lib_;
  FormEnvironment* form_;
};

// None when the document has no AcroForm or PDFium refuses the environment.
std::unique_ptr<FormEnvironment> make_form_environment(const pdfium::PdfiumLibrary& lib,
                                                       FPDF_DOCUMENT document);

}  // namespace brisvel
