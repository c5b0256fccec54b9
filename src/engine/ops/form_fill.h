// Filling in a document's form: clicks, typed characters, keys and pastes go
// to PDFium's form filler, which draws the fields and keeps their values. The
// engine follows which field has the keyboard and tells the window after
// every step, with the field's name and value.
#pragma once

#include "protocol/forms.h"

namespace brisvel {

class OpContext;

// All of these do nothing for a document without a form; the typing kinds do
// nothing while no field has the focus.
void handle(OpContext& context, const FormClick& request);
void handle(OpContext& context, const FormChar& request);
void handle(OpContext& context, const FormKeyDown& request);
void handle(OpContext& context, const FormPaste& request);
void handle(OpContext& context, const FormKillFocus& request);

// PDFium's modifier bits for a key: 1 for Shift, 2 for Control.
constexpr int form_key_modifiers(bool shift, bool control) {
  return (shift ? 1 : 0) | (control ? 2 : 0);
}

}  // namespace brisvel
