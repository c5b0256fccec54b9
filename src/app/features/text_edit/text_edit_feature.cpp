/*
 * Runs the live text edit on screen: the EditText and AddText tools, the TextEditBuffer for the
 * open edit, and the box, caret, composition and style panel painted over the page. A press with a
 * tool in hand starts a session with a new id and sends BeginTextEdit; later presses act on the
 * panel, set the caret and may drag the box, or commit the edit when they land elsewhere. Keys,
 * text and panel choices change the buffer, and flush forwards its outbox to the engine, counting
 * the requests still waiting for a state. TextEditState events feed apply_state, and
 * TextEditClosed drops the local edit; end_edit drops it too and sends EndTextEdit with the commit
 * flag. Painting and pressing both place the box through page_mapping, so they share one geometry.
 */
#include "app/features/text_edit/text_edit_feature.h"

#include <cmath>

#include "app/feature_routes.h"
#include "app/menu_model.h"
#include "app/paint.h"
#include "app/ui_host.h"
#include "i18n/tr.h"
#include "unicode/unicode.h"
#include "view/page_mapping.h"

namespace brisvel {
namespace {

// The pointer must move more than 4 pixels in x plus y before a press counts as a drag; for
// example, 3 right and 2 down makes 5, which is a drag.
constexpr double kDragThreshold = 4;  // pixels, Manhattan
// The weight on vertical distance when a press picks a caret stop, so a press favours stops on the
// row it lands on.
constexpr double kPressRowWeight = 3;
// The most font names the font menu lists.
constexpr size_t kMenuFonts = 400;

// Channels are 0–255 with alpha from 0 to 1.
constexpr Rgba kInk{27, 29, 33, 0.75f};
constexpr Rgba kWhite75{255, 255, 255, 0.75f};
constexpr Rgba kGhostFill{47, 111, 235, 0.12f};
constexpr Rgba kGhostLine{47, 111, 235, 1.0f};
constexpr Rgba kPanelFill{23, 24, 27, 0.96f};
constexpr Rgba kNoteFill{23, 24, 27, 0.92f};
constexpr Rgba kNoteText{255, 212, 121, 1.0f};
constexpr Rgba kWhite{255, 255, 255, 1.0f};
constexpr Rgba kDoneGreen{123, 216, 143, 1.0f};

// Turns a swatch colour into a fully opaque Rgba.
Rgba opaque(Rgb c) { return {c.r, c.g, c.b, 1.0f}; }

// Takes the press so nothing under the box or panel sees it.
class HeldPress final : public Gesture {
 public:
  void move(double, double) override {}
  void end(double, double) override {}
};

std::string default_font_label() { return std::string(tr("기본 글꼴", "Default font")); }

// The four panel glyphs as strokes, so they need no icon font.
void draw_panel_glyph(Canvas& canvas, PanelItemKind kind, const Box& r, Rgba colour, double s) {
  // u is half the glyph's size, 4 scaled units, and every stroke is placed relative to the box's
  // centre.
  const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, u = 4 * s;
  switch (kind) {
    case PanelItemKind::Done:
      canvas.line(cx - u, cy, cx - u / 3, cy + u * 0.7, colour, 1.6 * s);
      canvas.line(cx - u / 3, cy + u * 0.7, cx + u, cy - u * 0.8, colour, 1.6 * s);
      break;
    case PanelItemKind::Cancel:
      canvas.line(cx - u, cy - u, cx + u, cy + u, colour, 1.6 * s);
      canvas.line(cx - u, cy + u, cx + u, cy - u, colour, 1.6 * s);
      break;
    case PanelItemKind::MoreColours:
      canvas.stroke_ellipse(Box{cx - 1.5 * u, cy - 1.5 * u, 3 * u, 3 * u}, colour, 1.4 * s);
      for (double dx : {-0.6, 0.0, 0.6})
        canvas.fill_rect(Box{cx + dx * u - s, cy - 0.5 * u - s, 2 * s, 2 * s}, colour);
      break;
    default:  // the font name's chevron
      canvas.line(cx - u / 2, cy - u / 4, cx, cy + u / 4, colour, 1.4 * s);
      canvas.line(cx, cy + u / 4, cx + u / 2, cy - u / 4, colour, 1.4 * s);
      break;
  }
}

}  // namespace

// A press in the box: the caret went where it was pressed; a drag moves the
// box and puts the caret back where it was.
class MoveBoxGesture final : public Gesture {
 public:
  MoveBoxGesture(TextEditFeature& feature, size_t caret_before)
      : feature_(feature), caret_before_(caret_before) {}
  // Records the press point, and all later motion is measured from it.
  void begin(double x, double y) override { x0_ = x, y0_ = y; }
  void move(double x, double y) override {
    // Once past the threshold, the drag stays on even if the pointer comes back. drag_ holds the
    // start and current points for painting the ghost box.
    if (std::abs(x - x0_) + std::abs(y - y0_) > kDragThreshold) moved_ = true;
    if (moved_) feature_.drag_ = {x0_, y0_, x, y};
  }
  void end(double x, double y) override {
    // The release point goes through move first, so a quick drag still registers.
    move(x, y);
    feature_.drag_.reset();
    auto& edit = feature_.edit_;
    const auto mapping = feature_.page_mapping();
    // Nothing is sent after a plain click, when the edit has ended or isn't ready, or when the
    // page isn't on screen. The check for a non-positive scale guards the division below.
    if (!moved_ || !edit || !edit->ready() || !mapping || (*mapping)[2] <= 0) return;
    // Element 2 is screen pixels per page unit, so dividing the screen delta gives the move in
    // page units; for example, 30 pixels at scale 1.5 is 20.
    const double k = (*mapping)[2];
    // The press moved the caret to where it landed, and a drag puts the earlier caret back before
    // the move is queued.
    edit->set_caret(caret_before_);
    edit->moved_by(static_cast<float>((x - x0_) / k), static_cast<float>((y - y0_) / k));
    feature_.flush();
  }
  // Clearing drag_ stops the ghost box from being drawn.
  void cancel() override { feature_.drag_.reset(); }

 private:
  TextEditFeature& feature_;
  size_t caret_before_;
  double x0_ = 0, y0_ = 0;
  bool moved_ = false;
};

TextEditFeature::TextEditFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kEditText, [this] { set_tool(Tool::EditText); });
  routes.on_command(command::kAddText, [this] { set_tool(Tool::AddText); });
  routes.on_command(command::kFontMenu, [this] { font_menu(); });
  routes.on_command(command::kColourDialog, [this] { colour_dialog(); });
  routes.on_event<TextEditState>([this](TextEditState& e) {
    // A state for another session is ignored. An accepted state takes one off unanswered_, which
    // never goes below zero.
    if (!edit_ || !edit_->apply_state(e)) return;
    if (unanswered_ > 0) --unanswered_;
    host_.invalidate();
  });
  routes.on_event<TextEditClosed>([this](TextEditClosed& e) {
    // Only a close for the matching session drops the local edit, and nothing is pushed back to
    // the engine.
    if (!edit_ || edit_->session() != e.session) return;
    edit_.reset();
    composition_.clear();
    host_.invalidate();
  });
  routes.on_key(KeyActionKind::TextEditKey, [this](const KeyAction& a) { key(a); });
  routes.on_key(KeyActionKind::TextEditText, [this](const KeyAction& a) { take_text(a.text); });
  routes.on_key(KeyActionKind::TextEditCommit, [this](const KeyAction&) { end_edit(true); });
  routes.on_key(KeyActionKind::TextEditCancel, [this](const KeyAction&) { end_edit(false); });
}

CommandId TextEditFeature::tool_command() const {
  if (tool_ == Tool::EditText) return command::kEditText;
  if (tool_ == Tool::AddText) return command::kAddText;
  return 0;
}

void TextEditFeature::fill_modes(UiModes& modes) const {
  if (edit_) modes.live_edit_open = true;
}

// Any open edit is committed first. Choosing the tool already in hand puts it down; a new tool is
// taken only on a tab that is Ready.
void TextEditFeature::set_tool(Tool tool) {
  end_edit(true);
  if (tool == tool_) {
    tool_ = Tool::None;
    return host_.invalidate();
  }
  Tab* tab = host_.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return;
  host_.tool_taken(*this);
  tool_ = tool;
  host_.invalidate();
}

void TextEditFeature::put_down_tool() {
  end_edit(true);
  tool_ = Tool::None;
}

// Commits any earlier edit, then starts a session with a fresh, increasing id, so replies to older
// sessions can be told apart. The buffer stays unready until the engine's first state arrives, and
// text input is switched on for typing.
void TextEditFeature::begin_edit(size_t tab, uint32_t page, PointF at, bool add_text) {
  end_edit(true);
  const DocId doc = host_.tabs()[tab]->doc_id;
  edit_.emplace(doc, ++counter_, page, at);
  composition_.clear();
  unanswered_ = 0;
  host_.push(BeginTextEdit{doc, edit_->session(), page, at, add_text});
  host_.host().set_text_input(true);
  host_.invalidate();
}

void TextEditFeature::end_edit(bool commit) {
  // Safe to call with no edit open; the composition and any drag go together with the buffer.
  if (!edit_) return;
  edit_.reset();
  composition_.clear();
  drag_.reset();
  host_.push(EndTextEdit{static_cast<uint8_t>(commit ? 1 : 0)});
  host_.invalidate();
}

void TextEditFeature::flush() {
  if (!edit_) return;
  // The outbox is swapped out empty before sending, so each request is pushed only once.
  for (EngineRequest& request : std::exchange(edit_->outbox, {})) {
    ++unanswered_;  // every input and move is answered with a state
    host_.push(std::move(request));
  }
  host_.invalidate();
}

// Returns the page origin on screen and the scale as [x, y, pixels per page unit]. A 100 × 100
// square at the page origin is mapped and its width divided by 100, so a 150-pixel square gives
// 1.5. The result is empty with no edit, no tab for its document, no pane, or a page that isn't
// laid out.
std::optional<std::array<double, 3>> TextEditFeature::page_mapping() const {
  if (!edit_) return std::nullopt;
  const auto& tabs = host_.tabs();
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i]->doc_id != edit_->doc()) continue;
    const auto pane = host_.pane_of(i);
    if (!pane) return std::nullopt;
    constexpr float kSpan = 100;
    const auto r = page_rect_on_screen(tabs[i]->view, edit_->page(),
                                       PointD{pane->rect.x, pane->rect.y},
                                       RectF{0, 0, kSpan, kSpan});
    if (!r) return std::nullopt;
    return std::array<double, 3>{r->x, r->y, r->w / kSpan};
  }
  return std::nullopt;
}

std::optional<TextBox> TextEditFeature::box() const {
  // Empty until the engine's first state arrives, so painting and presses wait for it.
  if (!edit_ || !edit_->ready()) return std::nullopt;
  const auto mapping = page_mapping();
  if (!mapping) return std::nullopt;
  return text_box_rect(edit_->stops(), (*mapping)[0], (*mapping)[1], (*mapping)[2],
                       host_.ui_scale());
}

StylePanel TextEditFeature::panel(const Box& box) const {
  // Below the chrome, where the side panel's area starts.
  return layout_style_panel(box, host_.side_panel_area().y, client_width_, host_.ui_scale());
}

std::unique_ptr<Gesture> TextEditFeature::press(const PointerPress& press) {
  // With an edit open, a press lands on the panel, in the box, or elsewhere. A press elsewhere
  // commits the edit and then falls through, where it may start a new edit with the tool.
  if (edit_) {
    const auto frame = box();
    // While the box can't be placed, the press is still held so nothing underneath reacts to it.
    if (!frame) return std::make_unique<HeldPress>();
    const StylePanel style = panel(frame->rect);
    // A press on the panel acts on the item under it, if any, and is held even when it falls on a
    // gap between items.
    if (contains(style.rect, press.x, press.y)) {
      if (const PanelItem* item = panel_item_at(style, press.x, press.y)) press_panel(*item);
      return std::make_unique<HeldPress>();
    }
    if (contains(frame->rect, press.x, press.y)) {
      const size_t before = edit_->caret();
      // Stops place the caret only when they match the text. The screen-space segments are copied
      // into CaretStop for nearest_stop, with rows weighted by kPressRowWeight.
      if (edit_->stops_consistent()) {
        std::vector<CaretStop> client;
        for (const CaretSegment& s : frame->stops)
          client.push_back({static_cast<float>(s.bottom_x), static_cast<float>(s.bottom_y),
                            static_cast<float>(s.top_x), static_cast<float>(s.top_y)});
        if (auto nearest = nearest_stop(client, press.x, press.y, kPressRowWeight))
          edit_->set_caret(*nearest);
      }
      host_.invalidate();
      return std::make_unique<MoveBoxGesture>(*this, before);
    }
    end_edit(true);
  }
  // With no tool, or a press off any page, the press is not taken.
  if (tool_ == Tool::None || !press.page) return nullptr;
  begin_edit(press.page->tab, press.page->page, press.page->at, tool_ == Tool::AddText);
  return std::make_unique<HeldPress>();
}

// Clicks and double-clicks are swallowed while a tool is in hand or an edit is open.
bool TextEditFeature::click(const PagePoint&) { return tool_ != Tool::None || edit_; }
bool TextEditFeature::double_click(const PagePoint&) { return tool_ != Tool::None || edit_; }

std::optional<Cursor> TextEditFeature::hover_cursor(const PagePoint&) const {
  if (tool_ == Tool::None) return std::nullopt;
  return Cursor::IBeam;
}

void TextEditFeature::press_panel(const PanelItem& item) {
  // Size steps go by 1, and the buffer clamps the result to its range. The items that open a menu
  // or dialog or end the edit return before the flush: the menu and dialog flush on their own, and
  // ending the edit drops the buffer.
  switch (item.kind) {
    case PanelItemKind::SizeDown: edit_->set_size(edit_->size() - 1); break;
    case PanelItemKind::SizeUp: edit_->set_size(edit_->size() + 1); break;
    case PanelItemKind::Swatch: edit_->set_color(kSwatchColours[item.swatch]); break;
    case PanelItemKind::FontName: return font_menu();
    case PanelItemKind::MoreColours: return colour_dialog();
    case PanelItemKind::Done: return end_edit(true);
    case PanelItemKind::Cancel: return end_edit(false);
    case PanelItemKind::SizeValue: return;
  }
  flush();
}

void TextEditFeature::font_menu() {
  const auto frame = box();
  if (!frame) return;
  const SessionId session = edit_->session();
  const StylePanel style = panel(frame->rect);
  MenuModel menu;
  // Menu ids: 1 is the default font and font i gets i + 2, so a choice maps back by subtracting 2.
  // The menu opens below the panel's first item.
  MenuItem first = menu_choice(1, default_font_label());
  first.checkable = true;
  first.checked = !edit_->font_name();
  menu.items.push_back(std::move(first));
  const auto& names = edit_->font_names();
  for (size_t i = 0; i < names.size() && i < kMenuFonts; ++i) {
    MenuItem item = menu_choice(static_cast<uint32_t>(i + 2), names[i]);
    item.checkable = true;
    item.checked = edit_->font_name() == names[i];
    menu.items.push_back(std::move(item));
  }
  const Box& at = style.items.front().rect;
  const auto chosen = host_.host().show_menu(menu, at.x, at.y + at.h);
  // The menu ran a nested event loop: the edit may have ended or changed meanwhile.
  if (!chosen || !edit_ || edit_->session() != session) return;
  if (*chosen == 1) {
    edit_->set_font(std::nullopt);
  } else if (*chosen >= 2 && *chosen - 2 < edit_->font_names().size()) {
    edit_->set_font(edit_->font_names()[*chosen - 2]);
  }
  flush();
}

void TextEditFeature::colour_dialog() {
  if (!edit_) return;
  const SessionId session = edit_->session();
  const auto chosen = host_.host().ask_colour(edit_->color());
  // As with the menu, the edit may have ended or changed while the dialog was open.
  if (!chosen || !edit_ || edit_->session() != session) return;
  edit_->set_color(*chosen);
  flush();
}

void TextEditFeature::key(const KeyAction& action) {
  if (!edit_) return;
  std::u16string clipboard;
  // The clipboard is read only for Ctrl+V.
  if (action.control && action.key == 'V') clipboard = host_.host().clipboard_text();
  // The document is read before the key because CommitAndUndo ends the edit and drops the buffer
  // that holds it.
  const DocId doc = edit_->doc();
  switch (edit_->key(action.key, action.control, action.shift, clipboard)) {
    case EditKeyOutcome::Taken: return flush();
    case EditKeyOutcome::Commit: return end_edit(true);
    case EditKeyOutcome::Cancel: return end_edit(false);
    case EditKeyOutcome::CommitAndUndo:
      // The edit is committed first, and only then is the document undone.
      end_edit(true);
      host_.push(Undo{doc});
      return;
  }
}

bool TextEditFeature::take_text(std::u16string_view text) {
  if (!edit_) return false;
  // Committed text replaces any composition in progress, and malformed UTF-16 is dropped.
  composition_.clear();
  edit_->insert(from_utf16(text, Malformed::Drop));
  flush();
  return true;
}

bool TextEditFeature::take_composition(std::u16string_view text, int) {
  if (!edit_) return false;
  // The composition is only drawn, never inserted; it is cleared when text arrives or the edit
  // ends.
  composition_ = text;
  host_.invalidate();
  return true;
}

void TextEditFeature::tab_closing(DocId doc) {
  // The engine ends the session itself when it closes the document.
  if (edit_ && edit_->doc() == doc) {
    edit_.reset();
    composition_.clear();
  }
}

void TextEditFeature::paint_overlay(Canvas& canvas, const FrameSize& frame, const Palette&) const {
  // The frame width is kept for panel(), which presses and the font menu also call between paints.
  client_width_ = frame.width;
  const auto text_box = box();
  if (!text_box) return;
  const double s = frame.scale;
  const Box& r = text_box->rect;
  // During a drag only a ghost box, shifted by the drag's delta, and a faint outline of the box
  // are drawn, with no caret or panel.
  if (drag_) {
    const auto& d = *drag_;
    const Box ghost{r.x + d[2] - d[0], r.y + d[3] - d[1], r.w, r.h};
    canvas.fill_rect(ghost, kGhostFill);
    canvas.stroke_rect(ghost, kGhostLine, 1.5 * s);
    canvas.stroke_rect(r, Rgba{27, 29, 33, 0.35f}, 1 * s);
    return;
  }
  // A light ring one pixel outside the dark outline surrounds the box.
  canvas.stroke_rect(Box{r.x - 1, r.y - 1, r.w + 2, r.h + 2}, kWhite75, 1 * s);
  canvas.stroke_rect(r, kInk, 1 * s);
  std::optional<CaretSegment> caret;
  if (edit_->stops_consistent()) {
    // The caret index is capped at the last stop, and the caret is drawn as a wide white line
    // under a thinner dark one.
    caret = text_box->stops[std::min(edit_->caret(), text_box->stops.size() - 1)];
    canvas.line(caret->bottom_x, caret->bottom_y, caret->top_x, caret->top_y, kWhite, 3.4 * s);
    canvas.line(caret->bottom_x, caret->bottom_y, caret->top_x, caret->top_y,
                Rgba{27, 29, 33, 1.0f}, 1.6 * s);
  }
  // The input method's composition, drawn where it will go in.
  if (!composition_.empty() && caret) {
    const std::string text = utf8_from_utf16(composition_);
    // The composition box is at least 14 scaled units tall and as wide as its text plus 6. Its top
    // sits at the caret's upper end, and an underline runs along its bottom.
    const double height = std::max(std::abs(caret->bottom_y - caret->top_y), 14 * s);
    const double width = canvas.text_width(text, TextFormat::Body) + 6 * s;
    const Box at{caret->top_x, std::min(caret->top_y, caret->bottom_y), width, height};
    canvas.fill_rect(at, kWhite);
    canvas.draw_text(Box{at.x + 3 * s, at.y, width, height}, text, TextFormat::Body,
                     Rgba{27, 29, 33, 1.0f}, Align::Leading);
    canvas.line(at.x, at.y + height, at.x + width, at.y + height, Rgba{27, 29, 33, 1.0f}, 1 * s);
  }

  const StylePanel style = panel(r);
  canvas.fill_round_rect(style.rect, 8 * s, kPanelFill);
  for (const PanelItem& item : style.items) {
    const Box& b = item.rect;
    switch (item.kind) {
      case PanelItemKind::FontName: {
        canvas.fill_round_rect(b, 5 * s, Rgba{255, 255, 255, 0.14f});
        const std::string name = edit_->font_name() ? *edit_->font_name() : default_font_label();
        // The font name is clipped 20 units short of the item, so it never runs under the chevron
        // drawn there.
        canvas.push_clip(Box{b.x, b.y, b.w - 20 * s, b.h});
        canvas.draw_text(Box{b.x + 8 * s, b.y, b.w - 28 * s, b.h}, name, TextFormat::Body, kWhite,
                         Align::Leading);
        canvas.pop_clip();
        draw_panel_glyph(canvas, item.kind, Box{b.x + b.w - 20 * s, b.y, 20 * s, b.h}, kWhite, s);
        break;
      }
      case PanelItemKind::SizeDown:
        canvas.draw_text(b, "A\u2212", TextFormat::Body, kWhite, Align::Centre);
        break;
      case PanelItemKind::SizeUp:
        canvas.draw_text(b, "A+", TextFormat::Body, kWhite, Align::Centre);
        break;
      case PanelItemKind::SizeValue:
        canvas.draw_text(b, size_label(edit_->size()), TextFormat::Body, kWhite, Align::Centre);
        break;
      case PanelItemKind::Swatch: {
        const Rgb colour = kSwatchColours[item.swatch];
        const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        // The swatch that matches the current colour gets a light square behind it.
        if (colour == edit_->color())
          canvas.fill_round_rect(Box{cx - 11 * s, cy - 11 * s, 22 * s, 22 * s}, 4 * s,
                                 Rgba{255, 255, 255, 0.9f});
        canvas.fill_round_rect(Box{cx - 8 * s, cy - 8 * s, 16 * s, 16 * s}, 4 * s, opaque(colour));
        break;
      }
      case PanelItemKind::MoreColours: draw_panel_glyph(canvas, item.kind, b, kWhite, s); break;
      case PanelItemKind::Done: draw_panel_glyph(canvas, item.kind, b, kDoneGreen, s); break;
      case PanelItemKind::Cancel:
        draw_panel_glyph(canvas, item.kind, b, Rgba{255, 255, 255, 0.8f}, s);
        break;
    }
  }
  if (edit_->fallback()) {
    const std::string note(tr("이 글꼴에 없는 글자가 있어 다른 글꼴로 넣었습니다",
                              "This font lacks some of these characters, so another font was used"));
    const double width = canvas.text_width(note, TextFormat::Body) + 20 * s;
    // The fallback note sits 4 units above the panel when the panel is above the box, and 4 units
    // below it otherwise.
    const double y = style.above ? style.rect.y - 4 * s - 26 * s
                                 : style.rect.y + style.rect.h + 4 * s;
    const Box at{style.rect.x, y, width, 26 * s};
    canvas.fill_round_rect(at, 6 * s, kNoteFill);
    canvas.draw_text(Box{at.x + 10 * s, at.y, width - 20 * s, at.h}, note, TextFormat::Body,
                     kNoteText, Align::Leading);
  }
}

}  // namespace brisvel
