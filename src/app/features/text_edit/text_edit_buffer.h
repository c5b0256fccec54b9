// The UI's copy of a live text edit: the text, the caret, the chosen style and
// a private undo history. Plain data: every change leaves the request to send
// in `outbox`, and the feature around it sends them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/protocol.h"

namespace brisvel {

inline constexpr size_t kMaxEditChars = 5000;
inline constexpr size_t kMaxEditUndo = 300;
inline constexpr float kMinEditSize = 4, kMaxEditSize = 200;
inline constexpr Rgb kEditStartColour{20, 20, 20};

struct EditSnapshot {
  std::u32string text;
  size_t caret = 0;
  std::optional<std::string> font_name;
  float size = 12;
  Rgb color;
};

// What a key did to the edit, for the feature to finish.
enum class EditKeyOutcome : uint8_t {
  Taken,          // handled inside the box
  Commit,         // end the edit, keeping it
  Cancel,         // end the edit, taking it back
  CommitAndUndo,  // end it, keeping it, then undo the document (the box was moved)
};

// Paste text as the box takes it: CRLF and lone CR become "\n".
std::u32string normalise_paste(std::u16string_view clipboard);

// The stop whose midpoint is nearest to (x, y), the vertical distance weighted
// by `y_weight`; the earliest on ties. None for an empty list.
std::optional<size_t> nearest_stop(std::span<const CaretStop> stops, double x, double y,
                                   double y_weight = 1);

class TextEditBuffer {
 public:
  TextEditBuffer(DocId doc, SessionId session, uint32_t page, PointF click)
      : doc_(doc), session_(session), page_(page), click_(click) {}

  DocId doc() const { return doc_; }
  SessionId session() const { return session_; }
  uint32_t page() const { return page_; }
  bool ready() const { return ready_; }
  bool moved() const { return moved_; }
  bool fallback() const { return fallback_; }
  const std::u32string& text() const { return text_; }
  size_t caret() const { return caret_; }
  const std::optional<std::string>& font_name() const { return font_name_; }
  float size() const { return size_; }
  Rgb color() const { return color_; }
  const std::vector<std::string>& font_names() const { return font_names_; }
  const std::vector<CaretStop>& stops() const { return stops_; }
  // One stop per caret position: the engine's picture of the text is current.
  bool stops_consistent() const { return stops_.size() == text_.size() + 1; }
  size_t undo_depth() const { return undo_.size(); }

  // False when the state belongs to another session and changed nothing.
  bool apply_state(const TextEditState& state);

  void insert(std::u32string_view text);
  void paste(std::u16string_view clipboard) { insert(normalise_paste(clipboard)); }
  // False when there was nothing to take back (or bring back).
  bool undo();
  bool redo();
  EditKeyOutcome key(int key, bool control, bool shift, std::u16string_view clipboard);

  void set_font(std::optional<std::string> name);
  void set_size(float size);
  void set_color(Rgb color);
  void set_caret(size_t caret) { caret_ = std::min(caret, text_.size()); }
  // A drag moved the box by (dx, dy) display points.
  void moved_by(float dx, float dy);

  // The requests the changes made, oldest first; taken by the feature.
  std::vector<EngineRequest> outbox;

 private:
  void push_snapshot(bool coalesce);
  void send_input();
  void vertical(bool up);
  EditSnapshot current() const;
  void restore(EditSnapshot snapshot);
  // Undo and redo: the newest state of `from` becomes current, the current goes on `to`.
  bool step(std::vector<EditSnapshot>& from, std::vector<EditSnapshot>& to);

  DocId doc_;
  SessionId session_;
  uint32_t page_;
  PointF click_;
  std::u32string text_;
  size_t caret_ = 0;
  std::optional<std::string> font_name_;
  float size_ = 12;
  Rgb color_ = kEditStartColour;
  std::vector<std::string> font_names_;
  std::vector<CaretStop> stops_;
  std::vector<EditSnapshot> undo_, redo_;
  bool fallback_ = false, ready_ = false, typing_ = false, moved_ = false;
};

}  // namespace brisvel
