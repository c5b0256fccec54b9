// Annotations, their notes and undo.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "protocol/columns.h"
#include "protocol/types.h"

namespace brisvel {

struct MarkupRects {
  std::vector<RectF> rects;
};
struct Ink {
  float width = 0;
  std::vector<PointF> points;
};
struct Shape {
  RectF rect;
  float border = 0;
};
struct Note {
  PointF at;
  std::string text;
};
enum class AnnotationKind : uint8_t { Markup = 0, Ink = 1, Shape = 2, Note = 3 };

struct AddAnnotation {
  // Ends an open live edit first but leaves a focused form field alone, and marks the document
  // modified.
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  uint32_t page = 0;
  AnnotationKind kind = AnnotationKind::Markup;
  uint8_t variant = 0;
  Rgb color;
  // The alternative held here is set separately from kind; nothing in the struct ties the two
  // together.
  std::variant<MarkupRects, Ink, Shape, Note> payload;
};
struct Undo {
  // Unlike AddAnnotation, an undo also takes the focus away from a form field before it runs.
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Kill,
                                          Changes::Document};
  DocId doc = 0;
};
struct QueryAnnotationNote {
  // Only reads: no edit is ended, no field loses focus, and the document is not marked modified.
  static constexpr RequestColumns columns{LiveEditFirst::Leave, FormFocusFirst::Leave,
                                          Changes::Nothing};
  DocId doc = 0;
  uint32_t page = 0;
  PointF at;
};

struct AnnotationNote {
  std::string text;
};

}  // namespace brisvel
