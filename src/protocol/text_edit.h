// Live text editing: one session at a time, on one page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/columns.h"
#include "protocol/types.h"

namespace brisvel {

struct BeginTextEdit {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  SessionId session = 0;
  uint32_t page = 0;
  PointF at;
  bool add_text = false;
  RequestId id = 0;
};
struct TextEditInput {
  static constexpr RequestColumns columns{LiveEditFirst::Leave, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  std::string text;
  std::optional<std::string> font_name;
  float size = 0;
  Rgb color;
  RequestId id = 0;
};
struct TextEditCommand {
  static constexpr RequestColumns columns{LiveEditFirst::Leave, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  float dx = 0, dy = 0;
  RequestId id = 0;
};
struct EndTextEdit {
  static constexpr RequestColumns columns{LiveEditFirst::Leave, FormFocusFirst::Leave,
                                          Changes::Nothing};
  uint8_t commit = 0;
};

// One caret position: a short segment across the line, from the descent
// point to the ascent point, in display points.
struct CaretStop {
  float bottom_x = 0, bottom_y = 0, top_x = 0, top_y = 0;
  friend bool operator==(const CaretStop&, const CaretStop&) = default;
};

struct TextEditState {
  SessionId session = 0;
  // Paragraphs joined by "\n"; the wrapped lines of one paragraph are joined
  // by the spaces they broke at, so the UI never sees a soft wrap.
  std::string text;
  std::optional<std::string> font_name;
  float size = 12;
  Rgb color;
  // The document's fonts for the menu: valid UTF-8, each of bounded length.
  std::vector<std::string> font_names;
  // One per caret position: text length + 1 in all.
  std::vector<CaretStop> stops;
  bool fallback = false;
};
struct TextEditClosed {
  SessionId session = 0;
};

}  // namespace brisvel
