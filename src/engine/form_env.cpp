/*
 * Sets up PDFium's form-fill environment for AcroForm documents and reads the field that has
 * focus. The FormBlock's FPDF_FORMFILLINFO gets inert callbacks, except the local time and the
 * change notice, which sets the block's changed flag. focused_field reads the focused annotation's
 * name and value through field_text. FormHighlightHidden hides field highlighting for its own
 * lifetime.
 */
#include "engine/form_env.h"

#include <ctime>
#include <vector>

#include "unicode/unicode.h"

namespace brisvel {
namespace {

// tm_year counts from 1900 and tm_mon from 0, hence the additions. Milliseconds are whole
// nanoseconds over a million, e.g. 345678901 ns gives 345.
FPDF_SYSTEMTIME local_time(FPDF_FORMFILLINFO*) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  FPDF_SYSTEMTIME t{};
  t.wYear = static_cast<unsigned short>(local.tm_year + 1900);
  t.wMonth = static_cast<unsigned short>(local.tm_mon + 1);
  t.wDayOfWeek = static_cast<unsigned short>(local.tm_wday);
  t.wDay = static_cast<unsigned short>(local.tm_mday);
  t.wHour = static_cast<unsigned short>(local.tm_hour);
  t.wMinute = static_cast<unsigned short>(local.tm_min);
  t.wSecond = static_cast<unsigned short>(local.tm_sec);
  t.wMilliseconds = static_cast<unsigned short>(now.tv_nsec / 1000000);
  return t;
}

void on_change(FPDF_FORMFILLINFO* info) {
  // `info` is the first member of its FormBlock.
  reinterpret_cast<FormBlock*>(info)->changed = true;
}

constexpr unsigned long kHighlightColor = 0xFFE4DD;

// One of PDFium's two-call UTF-16 getters of a field: the length in bytes
// with its NUL first, then the text.
template <typename Getter>
std::string field_text(Getter get) {
  // Fewer than 2 bytes cannot even hold the NUL, so the text is empty.
  const unsigned long bytes = get(nullptr, 0);
  if (bytes < 2) return {};
  // One unit more than bytes/2, zero-filled, so a NUL always remains. E.g. "ab" reports 6 bytes: 4
  // units, an 8-byte buffer, and the cut at index 2 leaves "ab".
  std::vector<FPDF_WCHAR> units(bytes / 2 + 1, 0);
  get(units.data(), static_cast<unsigned long>(units.size() * 2));
  std::u16string text(units.begin(), units.end());
  if (const size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  return utf8_from_utf16(text);
}

}  // namespace

std::unique_ptr<FormEnvironment> make_form_environment(const pdfium::PdfiumLibrary& lib,
                                                       FPDF_DOCUMENT document) {
  if (lib.FPDF_GetFormType(document) != pdfium::kFormTypeAcroForm) return nullptr;
  auto block = std::make_unique<FormBlock>();
  FPDF_FORMFILLINFO& info = block->info;
  info.version = 1;
  info.FFI_Invalidate = [](FPDF_FORMFILLINFO*, FPDF_PAGE, double, double, double, double) {};
  info.FFI_SetCursor = [](FPDF_FORMFILLINFO*, int) {};
  // Timers drive caret blinking and scripts; neither is used, so none is started.
  info.FFI_SetTimer = [](FPDF_FORMFILLINFO*, int, void (*)(int)) { return 1; };
  info.FFI_KillTimer = [](FPDF_FORMFILLINFO*, int) {};
  info.FFI_GetLocalTime = &local_time;
  info.FFI_OnChange = &on_change;
  // PDFium's page lookups all get null: this environment hands it no page by index or as current.
  info.FFI_GetPage = [](FPDF_FORMFILLINFO*, FPDF_DOCUMENT, int) -> FPDF_PAGE { return nullptr; };
  info.FFI_GetCurrentPage = [](FPDF_FORMFILLINFO*, FPDF_DOCUMENT) -> FPDF_PAGE { return nullptr; };
  info.FFI_GetRotation = [](FPDF_FORMFILLINFO*, FPDF_PAGE) { return 0; };
  info.FFI_ExecuteNamedAction = [](FPDF_FORMFILLINFO*, FPDF_BYTESTRING) {};

  auto form = std::make_unique<FormEnvironment>();
  // The handle is made from the block's address before the block moves into the form. Moving the
  // unique_ptr keeps that address, so the info PDFium holds stays valid.
  form->handle =
      pdfium::FormHandle(&lib, lib.FPDFDOC_InitFormFillEnvironment(document, &block->info));
  form->block = std::move(block);
  if (!form->handle) return nullptr;
  lib.FPDF_SetFormFieldHighlightColor(form->handle.get(), 0, kHighlightColor);
  lib.FPDF_SetFormFieldHighlightAlpha(form->handle.get(), kFormHighlightAlpha);
  return form;
}

std::optional<FocusedField> focused_field(const pdfium::PdfiumLibrary& lib,
                                          const FormEnvironment& form,
                                          const std::function<FPDF_PAGE(uint32_t)>& page) {
  int page_index = -1;
  FPDF_ANNOTATION raw = nullptr;
  if (!lib.FORM_GetFocusedAnnot(form.handle.get(), &page_index, &raw) || !raw)
    return std::nullopt;
  // Wrapped before the page check, so the annotation is released on that path too.
  const pdfium::AnnotationHandle annotation(&lib, raw);
  if (page_index < 0) return std::nullopt;
  FPDF_FORMHANDLE handle = form.handle.get();
  FocusedField field;
  field.page = static_cast<uint32_t>(page_index);
  field.name = field_text([&](FPDF_WCHAR* buffer, unsigned long length) {
    return lib.FPDFAnnot_GetFormFieldName(handle, annotation.get(), buffer, length);
  });
  const int type = lib.FPDFAnnot_GetFormFieldType(handle, annotation.get());
  FPDF_PAGE loaded = nullptr;
  // Only text and combo-box fields read FORM_GetFocusedText through their loaded page. Other
  // types, or a page that does not load, read the field's stored value.
  if (type == pdfium::kFieldText || type == pdfium::kFieldComboBox) loaded = page(field.page);
  field.value = field_text([&](FPDF_WCHAR* buffer, unsigned long length) {
    return loaded ? lib.FORM_GetFocusedText(handle, loaded, buffer, length)
                  : lib.FPDFAnnot_GetFormFieldValue(handle, annotation.get(), buffer, length);
  });
  return field;
}

// With a null form, neither this nor the destructor touches PDFium.
FormHighlightHidden::FormHighlightHidden(const pdfium::PdfiumLibrary& lib, FormEnvironment* form)
    : lib_(lib), form_(form) {
  if (form_) lib_.FPDF_SetFormFieldHighlightAlpha(form_->handle.get(), 0);
}

FormHighlightHidden::~FormHighlightHidden() {
  if (form_) lib_.FPDF_SetFormFieldHighlightAlpha(form_->handle.get(), kFormHighlightAlpha);
}

}  // namespace brisvel
