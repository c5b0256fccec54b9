// Form filling, form-field creation and redaction.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/columns.h"
#include "protocol/types.h"

namespace brisvel {

enum class FormFieldKind : uint8_t { OneLine = 0, MultiLine = 1, CheckBox = 2 };
struct CreateFormField {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Kill,
                                          Changes::Document};
  DocId doc = 0;
  uint32_t page = 0;
  RectF rect;
  FormFieldKind kind = FormFieldKind::OneLine;
};
struct Redact {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Kill,
                                          Changes::Document};
  DocId doc = 0;
  uint32_t page = 0;
  RectF rect;
};
struct FormClick {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  uint32_t page = 0;
  PointF at;
};
// One UTF-16 code unit, as the form-fill character call takes it.
struct FormChar {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  char16_t unit = 0;
};
// `key` is PDFium's (Windows) virtual-key code.
struct FormKeyDown {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  uint32_t key = 0;
  bool shift = false, control = false;
};
struct FormPaste {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  std::string text;
  DocId doc = 0;
};
struct FormKillFocus {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Nothing};
  DocId doc = 0;
};

// Sent when the focus changes, and again after each input that reached the
// focused field, so the window knows the field's name and value as they are.
struct FormFocus {
  DocId doc = 0;
  bool focused = false;
  // The focused field; empty when not focused.
  std::string field_name = {};
  std::string field_value = {};
};
struct DocumentFlag {
  DocId doc = 0;
  bool has_form = false;
};

}  // namespace brisvel
