// Live text editing: one session at a time, on one page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/protocol/types.h"

namespace brisvel {

struct BeginTextEdit {
  static constexpr RequestKind request_kind = RequestKind::BeginTextEdit;
  DocId doc = 0;
  SessionId session = 0;
  uint32_t page = 0;
  PointF at;
  bool add_text = false;
};
struct TextEditInput {
  static constexpr RequestKind request_kind = RequestKind::TextEditInput;
  DocId doc = 0;
  std::string text;
  std::optional<std::string> font_name;
  float size = 0;
  Rgb color;
};
struct TextEditCommand {
  static constexpr RequestKind request_kind = RequestKind::TextEditCommand;
  DocId doc = 0;
  float dx = 0, dy = 0;
};
struct EndTextEdit {
  static constexpr RequestKind request_kind = RequestKind::EndTextEdit;
  uint8_t commit = 0;
};

// One caret position: a short segment across the line, from the descent
// point to the ascent point, in display points.
struct CaretStop {
  float bottom_x = 0, bottom_y = 0, top_x = 0, top_y = 0;
  friend bool operator==(const CaretStop&, const CaretStop&) = default;
};

struct TextEditState {
  static constexpr EventKind event_kind = EventKind::TextEditState;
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
  static constexpr EventKind event_kind = EventKind::TextEditClosed;
  SessionId session = 0;
};

}  // namespace brisvel
