// Live text editing: one session at a time, on one page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

struct TextEditState {
  static constexpr EventKind event_kind = EventKind::TextEditState;
  SessionId session = 0;
  std::string text;
};
struct TextEditClosed {
  static constexpr EventKind event_kind = EventKind::TextEditClosed;
  SessionId session = 0;
};

}  // namespace brisvel
