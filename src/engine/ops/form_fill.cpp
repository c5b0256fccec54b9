#include "engine/ops/form_fill.h"

#include <functional>
#include <string>

#include "engine/ops/annotate.h"
#include "engine/ops/context.h"
#include "engine/ops/page_text.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

constexpr uint32_t kVirtualKeyA = 0x41;

// Announces a page the form filler may have drawn on. The document counts as
// changed when the filler said a value changed since the last look, or when
// `typed` (the focused field's text changed under the keyboard).
void refresh_page(OpContext& context, DocId doc, FormEnvironment& form, uint32_t page,
                  bool typed = false) {
  const bool changed = form.block->changed || typed;
  form.block->changed = false;
  context.send(
      DocumentChanged{doc, changed, context.undo_stacks().depth(doc), std::nullopt, page});
}

// Takes the focus as PDFium now has it (a Tab may have moved it to another
// field, a click on a push button leaves none) and tells the window.
std::optional<FocusedField> field_now(OpContext& context, DocId doc, FormEnvironment& form) {
  return focused_field(context.lib(), form,
                       [&](uint32_t index) { return context.page(doc, index); });
}

std::optional<FocusedField> report_focus(OpContext& context, DocId doc, FormEnvironment& form) {
  auto field = field_now(context, doc, form);
  form.focused = field.has_value();
  if (field) form.focused_page = field->page;
  if (field)
    context.send(FormFocus{doc, true, field->name, field->value});
  else
    context.send(FormFocus{doc, false});
  return field;
}

// Runs one input on the focused field's page, then refreshes what it touched.
void to_focused_field(OpContext& context, DocId doc,
                      const std::function<void(FPDF_FORMHANDLE, FPDF_PAGE)>& input) {
  DocumentEntry* entry = context.document(doc);
  FormEnvironment* form = entry ? entry->form() : nullptr;
  if (!form || !form->focused) return;
  const uint32_t before = form->focused_page;
  const auto field_before = field_now(context, doc, *form);
  FPDF_PAGE page = context.page(doc, before);
  if (!page) return;
  input(form->handle.get(), page);
  const auto field_after = report_focus(context, doc, *form);
  const bool typed = field_before && field_after && field_before->name == field_after->name &&
                     field_before->value != field_after->value;
  refresh_page(context, doc, *form, before, typed);
  if (form->focused && form->focused_page != before)
    refresh_page(context, doc, *form, form->focused_page);
}

}  // namespace

void handle(OpContext& context, const FormClick& request) {
  DocumentEntry* entry = context.document(request.doc);
  FormEnvironment* form = entry ? entry->form() : nullptr;
  if (!form) return;
  FPDF_PAGE page = context.page(request.doc, request.page);
  if (!page) return;
  const pdfium::PdfiumLibrary& lib = context.lib();
  const auto at = display_to_user(lib, page, displayed_page_size(context, request.doc, request.page),
                                  request.at);
  if (!at) return;
  const bool was_focused = form->focused;
  const uint32_t was_page = form->focused_page;
  FPDF_FORMHANDLE handle = form->handle.get();
  if (lib.FPDFPage_HasFormFieldAtPoint(handle, page, at->x, at->y) < 0) {
    lib.FORM_ForceToKillFocus(handle);
  } else {
    lib.FORM_OnMouseMove(handle, page, 0, at->x, at->y);
    lib.FORM_OnLButtonDown(handle, page, 0, at->x, at->y);
    lib.FORM_OnLButtonUp(handle, page, 0, at->x, at->y);
  }
  report_focus(context, request.doc, *form);
  refresh_page(context, request.doc, *form, request.page);
  if (was_focused && was_page != request.page) refresh_page(context, request.doc, *form, was_page);
}

void handle(OpContext& context, const FormChar& request) {
  to_focused_field(context, request.doc, [&](FPDF_FORMHANDLE form, FPDF_PAGE page) {
    context.lib().FORM_OnChar(form, page, static_cast<int>(request.unit), 0);
  });
}

void handle(OpContext& context, const FormKeyDown& request) {
  to_focused_field(context, request.doc, [&](FPDF_FORMHANDLE form, FPDF_PAGE page) {
    const pdfium::PdfiumLibrary& lib = context.lib();
    // PDFium's editor does not take Ctrl+A as a key; it has a call of its own.
    if (request.control && request.key == kVirtualKeyA)
      lib.FORM_SelectAllText(form, page);
    else
      lib.FORM_OnKeyDown(form, page, static_cast<int>(request.key),
                         form_key_modifiers(request.shift, request.control));
  });
}

void handle(OpContext& context, const FormPaste& request) {
  // PDFium reads the text up to its NUL, which c_str() gives.
  const std::u16string text = utf16_from_utf8(request.text);
  if (text.empty()) return;
  to_focused_field(context, request.doc, [&](FPDF_FORMHANDLE form, FPDF_PAGE page) {
    context.lib().FORM_ReplaceSelection(form, page,
                                        reinterpret_cast<FPDF_WIDESTRING>(text.c_str()));
  });
}

void handle(OpContext& context, const FormKillFocus& request) {
  DocumentEntry* entry = context.document(request.doc);
  FormEnvironment* form = entry ? entry->form() : nullptr;
  if (!form) return;
  const bool was_focused = form->focused;
  context.lib().FORM_ForceToKillFocus(form->handle.get());
  form->focused = false;
  if (was_focused) refresh_page(context, request.doc, *form, form->focused_page);
  context.send(FormFocus{request.doc, false});
}

}  // namespace brisvel
