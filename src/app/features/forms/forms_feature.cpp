/*
 * Handles forms in a document: the field the engine reports as focused takes the keyboard, presses
 * on a page become FormClick requests, and the field tool lets the user drag out an area and pick
 * a field kind from a pop-up. Focus arrives as FormFocus events and is kept in focus_, and
 * typing_doc gates every key, text and composition path, so input goes to a field only in the
 * active tab. Composition text from the input method is kept here and painted in a box at the
 * point where the field was clicked, since the engine never sees it. A drawn area waits in
 * pending_field_ until the pop-up's choice turns it into a CreateFormField request.
 */
#include "app/features/forms/forms_feature.h"

#include "app/feature_routes.h"
#include "app/menu_model.h"
#include "app/popup_choice.h"
#include "app/ui_host.h"
#include "i18n/tr.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

// A smaller drag is taken as a slip (points, each axis).
constexpr float kFieldMinimum = 6;
// The composition box uses these fixed colours rather than the palette.
constexpr Rgba kCompositionBackground = rgb_hex(0xFFFFFF);
constexpr Rgba kCompositionText = rgb_hex(0x1B1D21);

}  // namespace

// Choices 1 to 3 here are the numbers form_field_request maps onto field kinds.
MenuModel form_field_menu() {
  MenuModel menu;
  menu.items.push_back(menu_choice(1, std::string(tr("글자 칸 (한 줄)", "Text field (one line)"))));
  menu.items.push_back(
      menu_choice(2, std::string(tr("글자 칸 (여러 줄)", "Text field (several lines)"))));
  menu.items.push_back(menu_choice(3, std::string(tr("체크 상자", "Check box"))));
  return menu;
}

std::optional<CreateFormField> form_field_request(const MarkedArea& area, uint32_t choice) {
  if (choice < 1 || choice > 3) return std::nullopt;
  // Choice n becomes FormFieldKind value n - 1, so the menu's order must follow the enum: choice 1
  // gives kind 0 and choice 3 gives kind 2.
  return CreateFormField{area.doc, area.page, area.rect, static_cast<FormFieldKind>(choice - 1)};
}

FormsFeature::FormsFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_event<FormFocus>([this](FormFocus& e) { focus_changed(e); });
  routes.on_command(command::kFormFields, [this] { toggle_field_tool(); });
  routes.on_command(command::kFormFieldPopup, [this] { field_popup(); });

  // Wraps a request maker into a key handler that sends nothing unless a field in the active tab
  // has focus; each handler keeps its own copy of make.
  auto to_field = [this](auto make) {
    return [this, make](const KeyAction& a) {
      if (auto doc = typing_doc()) host_.push(make(*doc, a));
    };
  };
  routes.on_key(KeyActionKind::FormChar, to_field([](DocId doc, const KeyAction& a) {
                  // The key's form_code is narrowed to a single UTF-16 unit.
                  return EngineRequest(FormChar{doc, static_cast<char16_t>(a.form_code)});
                }));
  routes.on_key(KeyActionKind::FormKeyDown, to_field([](DocId doc, const KeyAction& a) {
                  return EngineRequest(FormKeyDown{doc, a.form_code, a.shift, a.control});
                }));
  routes.on_key(KeyActionKind::FormKillFocus, to_field([](DocId doc, const KeyAction&) {
                  return EngineRequest(FormKillFocus{doc});
                }));
  routes.on_key(KeyActionKind::FormPaste, [this](const KeyAction&) {
    if (auto doc = typing_doc()) {
      // Paste sends the whole clipboard as UTF-8 in a single request, and an empty clipboard sends
      // nothing.
      std::string text = utf8_from_utf16(host_.host().clipboard_text());
      if (!text.empty()) host_.push(FormPaste{std::move(text), *doc});
    }
  });
  routes.on_key(KeyActionKind::FormText, [this](const KeyAction& a) { type_units(a.text); });
}

std::optional<DocId> FormsFeature::typing_doc() const {
  if (!focus_) return std::nullopt;
  const auto index = host_.active_index();
  // Focus on a field in a tab that is not active gives none, so fill_modes then reports no focused
  // field and keys are not sent there.
  if (!index || host_.tabs()[*index]->doc_id != focus_->doc) return std::nullopt;
  return focus_->doc;
}

void FormsFeature::fill_modes(UiModes& modes) const {
  if (typing_doc()) modes.form_field_focused = true;
}

std::unique_ptr<Gesture> FormsFeature::press(const PointerPress& press) {
  if (!press.page) return nullptr;
  if (field_tool_) {
    // With the tool in hand, a press that presses_on_page accepts starts an AreaGesture with the
    // form preview colour and the minimum drag size; any other press starts nothing.
    if (!presses_on_page(host_, press)) return nullptr;
    return std::make_unique<AreaGesture>(host_, *press.page, kFormPreview, kFieldMinimum,
                                         [this](const MarkedArea& area) { field_drawn(area); });
  }
  // No tool: the press goes to the form, and selection or panning still
  // follow it in the features after this one.
  const Tab& tab = *host_.tabs()[press.page->tab];
  // A document without a form, or one not yet Ready, leaves the press to later features.
  if (!tab.has_form || tab.load_state != LoadState::Ready) return nullptr;
  if (presses_on_page(host_, press)) {
    // The press point is kept so the composition box can be placed where the field was clicked.
    clicked_ = press.page;
    host_.push(FormClick{tab.doc_id, press.page->page, press.page->at});
  } else if (focus_ && focus_->doc == tab.doc_id) {
    host_.push(FormKillFocus{tab.doc_id});
  }
  return nullptr;
}

// The double-click is reported true only while the field tool is in hand.
bool FormsFeature::double_click(const PagePoint&) { return field_tool_; }

std::optional<Cursor> FormsFeature::hover_cursor(const PagePoint&) const {
  if (!field_tool_) return std::nullopt;
  return Cursor::Cross;
}

bool FormsFeature::take_text(std::u16string_view text) {
  if (!typing_doc()) return false;
  // Committed text ends any composition first, so its box goes once the input method commits.
  composition_.clear();
  type_units(text);
  return true;
}

bool FormsFeature::take_composition(std::u16string_view text, int) {
  if (!typing_doc()) return false;
  // The composition replaces what was shown and the cursor argument is not used; nothing goes to
  // the engine until the text is committed.
  composition_ = text;
  host_.invalidate();
  return true;
}

void FormsFeature::type_units(std::u16string_view text) {
  const auto doc = typing_doc();
  if (!doc) return;
  // One code unit per request, as a typed character reaches the field.
  for (char16_t unit : text) host_.push(FormChar{*doc, unit});
}

void FormsFeature::focus_changed(const FormFocus& event) {
  if (event.focused) {
    // Gaining focus turns the tab's text selection off and text input on.
    focus_ = Focus{event.doc, event.field_name, event.field_value};
    if (Tab* tab = host_.tab_by_doc(event.doc)) tab->text.selection.active = false;
    host_.host().set_text_input(true);
  } else if (focus_ && focus_->doc == event.doc) {
    focus_.reset();
    composition_.clear();
    if (!host_.prompt_open()) host_.host().set_text_input(false);
  }
  host_.invalidate();
}

void FormsFeature::tab_closing(DocId doc) {
  // Closing the focused document's tab drops the focus and its composition, and an area drawn in
  // that tab that has no kind yet is dropped too.
  if (focus_ && focus_->doc == doc) focus_.reset(), composition_.clear();
  if (pending_field_ && pending_field_->doc == doc) pending_field_.reset();
}

void FormsFeature::put_down_tool() { field_tool_ = false; }

void FormsFeature::paint_page(Canvas& canvas, const Tab& tab, uint32_t page,
                              const Box& screen) const {
  // Nothing is painted unless there is composition text, the focused document is this tab's, the
  // clicked page is this page and that page's size is known.
  if (composition_.empty() || !focus_ || focus_->doc != tab.doc_id || !clicked_ ||
      clicked_->page != page || tab.view.page_sizes.size() <= page)
    return;
  // PDFium draws the field's text itself but knows nothing of a composition:
  // it is shown in a box at the point where the field was clicked.
  const double scale = screen.w / tab.view.page_sizes[page].w;
  const std::string text = utf8_from_utf16(composition_);
  const double width = canvas.text_width(text, TextFormat::Body) + 8;
  const Box box{screen.x + clicked_->at.x * scale, screen.y + clicked_->at.y * scale - 10, width,
                20};
  canvas.fill_rect(box, kCompositionBackground);
  canvas.stroke_rect(box, kToolStroke, 1);
  canvas.draw_text(Box{box.x + 4, box.y, box.w - 8, box.h}, text, TextFormat::Body,
                   kCompositionText, Align::Leading);
}

void FormsFeature::toggle_field_tool() {
  // Giving the command again puts the tool down.
  if (field_tool_) {
    field_tool_ = false;
    return host_.invalidate();
  }
  // take_up_area_tool gets the hint text, and its result decides whether the tool is in hand.
  field_tool_ = take_up_area_tool(
      host_, *this,
      std::string(tr("양식 칸 만들기: 칸을 둘 자리를 끌어서 정하세요. Esc 로 끝냅니다.",
                     "Create form field: drag where the field goes. Esc to finish.")));
}

void FormsFeature::field_drawn(const MarkedArea& area) {
  // The tool stays in hand: several fields are drawn one after another.
  pending_field_ = area;
  field_popup();
}

void FormsFeature::field_popup() {
  if (!pending_field_) return;
  // The area is taken out before the pop-up opens, so a second call while the pop-up's loop runs
  // has nothing to ask about.
  const MarkedArea area = *pending_field_;
  pending_field_.reset();
  const auto chosen = ask_popup_choice(host_, form_field_menu());
  // The pop-up ran a nested loop: the tab may be gone; the engine checks the
  // page against the document as it is then.
  if (!chosen || !host_.tab_by_doc(area.doc)) return;
  // A choice form_field_request does not know creates nothing.
  if (auto request = form_field_request(area, *chosen)) host_.push(std::move(*request));
}

}  // namespace brisvel
