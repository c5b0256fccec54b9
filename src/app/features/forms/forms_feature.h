// Forms from the window: filling in a document's fields (presses become
// FormClick, keys and typed text go to the focused field before any
// shortcut, the input method's composition is shown where the field was
// clicked) and the "Create form fields" tool with its pop-up of field kinds.
#pragma once

#include <optional>
#include <string>

#include "app/feature.h"
#include "app/features/redact/area_gesture.h"

namespace brisvel {

class FeatureRoutes;
struct MenuModel;

// The pop-up after a form-field drag: 1 one-line text field, 2 several lines,
// 3 check box.
MenuModel form_field_menu();
// What a choice of that pop-up creates; none for an unknown number.
std::optional<CreateFormField> form_field_request(const MarkedArea& area, uint32_t choice);

class FormsFeature final : public Feature {
 public:
  FormsFeature(FeatureHost& host, FeatureRoutes& routes);

  // The field that has the keyboard, as the engine last reported it.
  struct Focus {
    DocId doc = 0;
    std::string name;
    std::string value;
  };
  const std::optional<Focus>& focus() const { return focus_; }
  bool field_tool() const { return field_tool_; }

  CommandId tool_command() const override { return field_tool_ ? command::kFormFields : 0; }
  void fill_modes(UiModes& modes) const override;
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  bool double_click(const PagePoint& point) override;
  std::optional<Cursor> hover_cursor(const PagePoint& point) const override;
  bool take_text(std::u16string_view text) override;
  bool take_composition(std::u16string_view text, int cursor) override;
  void tab_closing(DocId doc) override;
  void put_down_tool() override;
  void paint_page(Canvas& canvas, const Tab& tab, uint32_t page, const Box& screen) const override;

 private:
  // The document whose field has the keyboard, when it is the active tab's.
  std::optional<DocId> typing_doc() const;
  void focus_changed(const FormFocus& event);
  void type_units(std::u16string_view text);
  void toggle_field_tool();
  void field_drawn(const MarkedArea& area);
  void field_popup();

  FeatureHost& host_;
  std::optional<Focus> focus_;
  // Where the focused field was clicked, for the composition.
  std::optional<PagePoint> clicked_;
  std::u16string composition_;
  bool field_tool_ = false;
  std::optional<MarkedArea> pending_field_;
};

}  // namespace brisvel
