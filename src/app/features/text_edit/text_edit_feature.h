// Editing the text of a page in place, and adding text boxes: the "Edit text"
// and "Add text" tools, the box with its caret and style panel, the keys,
// paste and the input method's composition while an edit is open.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/feature.h"
#include "app/features/text_edit/text_edit_buffer.h"
#include "app/features/text_edit/text_edit_panel.h"

namespace brisvel {

class FeatureRoutes;

class TextEditFeature final : public Feature {
 public:
  enum class Tool : uint8_t { None, EditText, AddText };

  TextEditFeature(FeatureHost& host, FeatureRoutes& routes);

  // The open edit, for the state readers (snapshot tool, tests); null when none.
  const TextEditBuffer* edit() const { return edit_ ? &*edit_ : nullptr; }
  const std::u16string& composition() const { return composition_; }
  Tool tool() const { return tool_; }

  // Until the engine has answered every change sent to it.
  // The open edit waits for the engine's first state or for answers to keys.
  bool busy() const { return edit_ && (!edit_->ready() || unanswered_ > 0); }

  CommandId tool_command() const override;
  void fill_modes(UiModes& modes) const override;
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  bool click(const PagePoint& point) override;
  bool double_click(const PagePoint& point) override;
  std::optional<Cursor> hover_cursor(const PagePoint& point) const override;
  bool take_text(std::u16string_view text) override;
  bool take_composition(std::u16string_view text, int cursor) override;
  void tab_closing(DocId doc) override;
  void put_down_tool() override;
  void commit_live_edit() override { end_edit(true); }
  void paint_overlay(Canvas& canvas, const FrameSize& frame, const Palette& colours) const override;

  // The frame and its stops on the screen now; none while nothing is drawn.
  std::optional<TextBox> box() const;
  StylePanel panel(const Box& box) const;

 private:
  friend class MoveBoxGesture;

  void set_tool(Tool tool);
  void begin_edit(size_t tab, uint32_t page, PointF at, bool add_text);
  void end_edit(bool commit);
  void flush();
  void press_panel(const PanelItem& item);
  void font_menu();
  void colour_dialog();
  void key(const KeyAction& action);
  // Pixels per display point of the edited page, and where its origin is drawn.
  std::optional<std::array<double, 3>> page_mapping() const;

  FeatureHost& host_;
  Tool tool_ = Tool::None;
  std::optional<TextEditBuffer> edit_;
  SessionId counter_ = 0;
  // Changes sent in this session that no TextEditState has answered yet.
  size_t unanswered_ = 0;
  std::u16string composition_;
  // A drag of the box in progress: where it is now, from where it started.
  std::optional<std::array<double, 4>> drag_;
  // The window's width as last painted; the panel is laid out in it.
  mutable double client_width_ = 0;
};

}  // namespace brisvel
