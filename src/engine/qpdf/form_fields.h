// A new form field written into a document at object level: one dictionary
// that is both the field and its widget, with its appearance forms, added to
// the page and to the document's form.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "engine/diagnostics.h"
#include "protocol/forms.h"

namespace brisvel::qpdf {

// The field's default appearance for a field `height` points high.
std::string da_for(FormFieldKind kind, double height);

// The content of a check box's "on" appearance of width x height points: a
// tick of three strokes, every number with two decimals.
std::string check_form_content(double width, double height);

// `prefix` followed by the smallest n from 1 up that gives a name not in
// `taken`.
std::string next_field_name(const std::set<std::string>& taken, std::string_view prefix);

struct NewField {
  uint32_t page = 0;
  // PDF user space: lower left and upper right.
  double left = 0, bottom = 0, right = 0, top = 0;
  FormFieldKind kind = FormFieldKind::OneLine;
};

// `pdf` with the field added, written classically (no object streams).
// Fails with `refused` for encrypted input, a missing catalog or page, and
// whatever qpdf cannot read or write.
std::variant<Bytes, Failure> add_form_field(std::span<const uint8_t> pdf, const NewField& field,
                                            const Message& refused);

}  // namespace brisvel::qpdf
