/*
 * Lays out the window's bars in pixels scaled by s: the tab strip, the toolbar band, the side
 * panel and the panes. It hit-tests a point against that layout and turns presses and releases
 * into BarActions. hit_test picks a band by y: first the strip, then the toolbar when tabs exist,
 * then the start screen, the side panel or a pane; presentation mode skips both bars. BarState
 * holds the hovered region and the pressed element. Tabs act at press, while other bar elements
 * act only when the release lands on the element that was pressed. Toolbar buttons come from a
 * fixed table and are enabled from CommandStates, and bar_click checks a button's state again
 * before it runs the command.
 */
#include "app/bar_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "i18n/tr.h"
#include "view/geometry.h"

namespace brisvel {
namespace {

namespace c = command;

// Separators are the rows with command 0.
constexpr std::array<ToolbarItem, 38> kToolbar{{
    {0xE8E5, "열기", "Open", c::kOpen, "Ctrl+O"},
    {0xE74E, "다른 이름으로 저장", "Save as", c::kSaveAs, "Ctrl+S"},
    {0xE749, "인쇄", "Print", c::kPrint, "Ctrl+P"},
    {},
    {0xE8A0, "쪽 썸네일", "Page thumbnails", c::kThumbnails, "F4"},
    {0xE8A4, "이 쪽을 책갈피로 추가", "Bookmark this page", c::kAddBookmark, ""},
    {0xE721, "찾기", "Find", c::kFind, "Ctrl+F"},
    {0xE71F, "축소", "Zoom out", c::kZoomOut, "Ctrl+-"},
    {0xE8A3, "확대", "Zoom in", c::kZoomIn, "Ctrl++"},
    {0xE740, "폭에 맞춤", "Fit width", c::kFitWidth, "Ctrl+2"},
    {},
    {0xE7E6, "형광펜", "Highlight", c::kHighlight, "H"},
    {0xE8DC, "밑줄", "Underline", c::kUnderline, "U"},
    {0xEDE0, "취소선", "Strikethrough", c::kStrikethrough, "K"},
    {0xED63, "펜", "Pen", c::kPen, "P"},
    {0xE739, "사각형", "Rectangle", c::kRectangle, "R"},
    {0xEA3A, "타원", "Ellipse", c::kEllipse, "E"},
    {0xE70B, "메모", "Note", c::kNote, "N"},
    {},
    {0xE70F, "글자 고치기", "Edit text", c::kEditText, "T"},
    {0xE8D2, "글자 넣기", "Add text", c::kAddText, ""},
    {0xEB9F, "그림 넣기 (서명·도장)", "Insert image (signature, stamp)", c::kInsertImage, ""},
    {0x25AC, "내용 가리기", "Redact", c::kRedact, ""},
    {0xE73A, "양식 칸 만들기", "Create form fields", c::kFormFields, ""},
    {0x0023, "쪽 번호 넣기", "Add page numbers", c::kPageNumbers, ""},
    {0xE7B5, "워터마크 넣기", "Add a watermark", c::kWatermark, ""},
    {0xE7A7, "되돌리기", "Undo", c::kUndo, "Ctrl+Z"},
    {},
    {0xE8C8, "쪽 추출", "Extract pages", c::kExtract, ""},
    // The command table has no plain "rotate pages": the button opens the
    // rotation prompt for a quarter turn right, the turn people want most.
    {0xE7AD, "쪽 회전", "Rotate pages", c::kRotateRight, ""},
    {0xE7A8, "쪽 자르기", "Crop pages", c::kCrop, ""},
    {0xEA3C, "열린 문서 모두 합치기", "Merge all open documents", c::kMergeOpen, ""},
    {},
    {0x004F, "글자 인식 (OCR)", "Recognize text (OCR)", c::kRecognizeText, ""},
    {0xE73F, "용량 줄이기", "Make the file smaller", c::kMakeSmaller, ""},
    {0xE8D7, "전자 서명 (인증서)", "Sign with a certificate", c::kSign, ""},
    {0xE72E, "암호 걸기", "Add a password", c::kAddPassword, ""},
    {0xE8AB, "나란히 놓은 두 문서 비교", "Compare the two documents side by side", c::kCompare, ""},
}};

// Sizes are unrounded multiples of s; a product such as 220 x 1.15 lands just
// below the whole number it means, and floor must not lose that pixel.
constexpr double kSlack = 1e-9;

// DIP. Narrower tabs would have no room left for a title between its 12-DIP
// margin and the close button.
constexpr double kMinimumTabWidth = 72;

// The box is half-open: its right and bottom edges belong to the next box, so two adjacent boxes
// never both claim a point.
bool contains(const Box& b, double x, double y) {
  return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
}

// Only these kinds can be stored as pressed; scroll bars, panes and panel regions cannot.
bool is_bar_element(HoverKind kind) {
  switch (kind) {
    case HoverKind::Tab:
    case HoverKind::TabClose:
    case HoverKind::NewDocument:
    case HoverKind::MenuButton:
    case HoverKind::ToolbarButton:
    case HoverKind::StartOpen:
      return true;
    default:
      return false;
  }
}

HoverRegion hit_strip(const BarScene& scene, double x, double y) {
  const TabStripLayout strip =
      layout_tabs(scene.tabs.size(), scene.width, scene.scale, scene.active);
  // Tabs that overflow run under the menu button; the button stays reachable.
  if (contains(strip.menu_button, x, y)) return {HoverKind::MenuButton};
  // Tabs are checked in order, and within a tab the close button wins over the tab's body.
  for (size_t i = 0; i < strip.tabs.size(); ++i) {
    if (!contains(strip.tabs[i], x, y)) continue;
    if (contains(close_button_box(strip.tabs[i], strip.height, scene.scale), x, y))
      return {HoverKind::TabClose, i};
    return {HoverKind::Tab, i};
  }
  if (contains(strip.new_document, x, y)) return {HoverKind::NewDocument};
  return {};
}

HoverRegion hit_toolbar(const BarScene& scene, double x, double y) {
  // Buttons that did not fit are absent from the layout, so they cannot be hit.
  for (const ToolbarButton& button : layout_toolbar(scene.width, scene.scale).buttons)
    if (contains(button.box, x, y)) return {HoverKind::ToolbarButton, button.item};
  return {};
}

HoverRegion hit_side_panel(const BarScene& scene, double x, double y, double top) {
  // The top 36 DIP of the panel holds two switches split at its middle: index 0 on the left and 1
  // on the right.
  if (y < top + dip_px(36, scene.scale))
    return {HoverKind::PanelSwitch, x < scene.side_panel_width * 0.5 ? 0u : 1u};
  // When a panel list callback is set, it decides the hits below the switches.
  if (scene.side_panel_list) return scene.side_panel_list(x, y);
  return {HoverKind::PanelSpace};
}

HoverRegion hit_pane(const BarScene& scene, double x, double y) {
  // The scroll bar zones run 12 scale units wide along the pane's right and bottom edges.
  const double zone = 12 * scene.scale;
  for (const BarPane& pane : scene.panes) {
    const Box& r = pane.rect;
    if (!contains(r, x, y)) continue;
    if (pane.ready) {
      const bool in_right_zone = x >= r.x + r.w - zone;
      // A bar exists only when the content is more than one pixel larger than the pane, so a
      // rounding difference never shows one.
      if (pane.content_height > r.h + 1 && in_right_zone)
        return {HoverKind::VerticalScrollBar, pane.tab};
      // The corner belongs to neither bar.
      if (pane.content_width > r.w + 1 && y >= r.y + r.h - zone && !in_right_zone)
        return {HoverKind::HorizontalScrollBar, pane.tab};
    }
    // A pane that is not ready reports a plain pane hit, with no scroll bars.
    return {HoverKind::Pane, pane.tab};
  }
  return {};
}

}  // namespace

std::string ToolbarItem::label() const { return std::string(tr(korean, english)); }

std::span<const ToolbarItem> toolbar_items() { return kToolbar; }

// Tabs share the width left after the new-document button and 210 scale units, held between
// kMinimumTabWidth and 220, both scaled, then floored. At s = 1, a share of 300 is capped at 220
// and a share of 50 is raised to 72.
TabStripLayout layout_tabs(size_t tab_count, double client_width, double s, size_t active) {
  TabStripLayout strip;
  strip.height = dip_px(38, s);
  const double new_document_width = dip_px(36, s);
  const double menu_width = dip_px(40, s);
  strip.menu_button = Box{client_width - menu_width, 0, menu_width, strip.height};
  // The max with 1 avoids dividing by zero when there are no tabs.
  const double share = (client_width - new_document_width - 210 * s) /
                       static_cast<double>(std::max<size_t>(tab_count, 1));
  const double width = std::floor(std::min(220 * s, std::max(kMinimumTabWidth * s, share)) + kSlack);
  // Slid only as far as the active tab needs, so the first tabs stay where they
  // were for as long as the active one is in view.
  const double active_right = static_cast<double>(std::min(active, tab_count) + 1) * width;
  const double offset = std::max(0.0, active_right - strip.menu_button.x);
  for (size_t i = 0; i < tab_count; ++i)
    strip.tabs.push_back(Box{static_cast<double>(i) * width - offset, 0, width, strip.height});
  // The new-document button follows the last tab and slides with the tabs.
  strip.new_document = Box{static_cast<double>(tab_count) * width - offset, 0, new_document_width,
                           strip.height};
  return strip;
}

Box close_button_box(const Box& tab, double strip_height, double s) {
  const double size = dip_px(18, s);
  // Rounded so the button sits on whole pixels, centred vertically in the strip.
  const double top = std::round((strip_height - size) * 0.5);
  // Placed 8 scale units in from the tab's right edge.
  return Box{tab.x + tab.w - size - 8 * s, top, size, size};
}

ToolbarLayout layout_toolbar(double client_width, double s) {
  ToolbarLayout toolbar;
  const double top = dip_px(38, s);
  toolbar.band = Box{0, top, client_width, dip_px(36, s)};
  // A glyph is one code point by type, so every button is the one-character
  // width; the wider two-character button has no item that needs it.
  const double width = 32 * s;
  const double limit = client_width - 4 * s;
  double x = 6 * s;
  const auto items = toolbar_items();
  for (size_t i = 0; i < items.size(); ++i) {
    // A separator takes 10 scale units of space but no button.
    if (items[i].separator()) {
      x += 10 * s;
      continue;
    }
    // The first button that would pass the right limit ends the row; no later item is placed, even
    // one after a separator.
    if (x + width > limit + kSlack) break;
    // Each button keeps its table index, which hit results and bar_click use to find the item.
    toolbar.buttons.push_back({i, Box{x, top + 3 * s, width, 36 * s - 6 * s}});
    x += width + 1 * s;
  }
  return toolbar;
}

Box place_tooltip(double button_x, double text_width, double client_width, double toolbar_bottom,
                  double s) {
  const double width = text_width + 20 * s;
  const double margin = 4 * s;
  // The left margin wins in a window narrower than the tooltip.
  const double x = std::max(margin, std::min(button_x, client_width - margin - width));
  return Box{x, toolbar_bottom + 4 * s, width, 28 * s};
}

HoverRegion hit_test(const BarScene& scene, double x, double y) {
  const double s = scene.scale;
  double top = 0;
  if (!scene.presentation) {
    const double strip = dip_px(38, s);
    if (y < strip) return hit_strip(scene, x, y);
    top = strip;
    // With no tabs there is no toolbar, and everything below the strip belongs to the start
    // screen.
    if (!scene.tabs.empty()) {
      const double toolbar = dip_px(36, s);
      if (y < strip + toolbar) return hit_toolbar(scene, x, y);
      top += toolbar;
    }
  }
  // With no start screen callback, nothing is hit.
  if (scene.tabs.empty()) return scene.start_screen ? scene.start_screen(x, y) : HoverRegion{};
  if (scene.side_panel_width > 0 && x < scene.side_panel_width)
    return hit_side_panel(scene, x, y, top);
  return hit_pane(scene, x, y);
}

ButtonState toolbar_button_state(const ToolbarItem& item, const CommandStates& states,
                                 size_t tab_count, bool find_open, bool comparing) {
  if (item.separator()) return {};
  ButtonState state;
  state.enabled = states[item.command].enabled;
  // Merging or comparing one document with itself is never what was meant.
  if (item.command == command::kMergeOpen || item.command == command::kCompare)
    state.enabled = state.enabled && tab_count > 1;

  // Only modes a button switches on show it pressed in; Fit width is a zoom
  // choice, checked in menus but not a mode of this button.
  const CommandInfo* info = command_info(item.command);
  // Find and Compare show App state instead of a command check.
  if (item.command == command::kFind)
    state.active = find_open;
  else if (item.command == command::kCompare)
    state.active = comparing;
  else if (info && (info->check == CheckRule::Thumbnails || info->check == CheckRule::ActiveTool))
    state.active = states[item.command].checked;
  return state;
}

std::string status_text(uint32_t page_index, uint32_t page_count, float zoom) {
  // Zoom 1.25 reads as 125%; page_index is zero-based, so index 0 of 10 shows "1 / 10".
  const long percent = std::lround(static_cast<double>(zoom) * 100.0);
  return std::to_string(page_index + 1) + " / " + std::to_string(page_count) + "    " +
         std::to_string(percent) + "%";
}

std::string tooltip_text(const ToolbarItem& item) {
  std::string text = item.label();
  if (!item.shortcut.empty()) text += "  (" + std::string(item.shortcut) + ")";
  return text;
}

std::string tab_title(std::string_view title, bool changed) {
  return changed ? "● " + std::string(title) : std::string(title);
}

bool bar_hover(BarState& state, HoverRegion now) {
  // Returns whether the hover changed, so callers repaint only then.
  if (state.hover == now) return false;
  state.hover = now;
  return true;
}

bool bar_leave(BarState& state) {
  // Reports a change when anything was hovered or pressed; the state is reset either way.
  const bool changed = state.hover != HoverRegion{} || state.pressed;
  state = BarState{};
  return changed;
}

std::optional<HoverRegion> bar_press(BarState& state, HoverRegion at) {
  // A new press drops any earlier pressed element first.
  state.pressed.reset();
  if (!is_bar_element(at.kind)) return std::nullopt;
  // Tabs act at once and are never stored as pressed, so releasing over a tab runs nothing more.
  if (at.kind == HoverKind::Tab) return at;
  state.pressed = at;
  return std::nullopt;
}

std::optional<HoverRegion> bar_release(BarState& state, HoverRegion at) {
  const std::optional<HoverRegion> pressed = state.pressed;
  state.pressed.reset();
  // A release anywhere other than the pressed element cancels the click.
  if (pressed && *pressed == at) return at;
  return std::nullopt;
}

BarAction bar_click(HoverRegion region, const BarScene& scene) {
  using Kind = BarAction::Kind;
  switch (region.kind) {
    case HoverKind::Tab:
      // An index past the scene's tabs gives no action.
      if (region.index < scene.tabs.size()) return {Kind::ActivateTab, region.index};
      return {};
    case HoverKind::TabClose:
      if (region.index < scene.tabs.size()) return {Kind::CloseTab, region.index};
      return {};
    case HoverKind::NewDocument:
    case HoverKind::StartOpen:
      // The new-document button and the start screen's open both run the Open command.
      return {Kind::RunCommand, 0, command::kOpen};
    case HoverKind::MenuButton:
      return {Kind::OpenMenu};
    case HoverKind::ToolbarButton: {
      const auto items = toolbar_items();
      if (region.index >= items.size()) return {};
      const ToolbarItem& item = items[region.index];
      // The state is checked again at click, so a button disabled since it was drawn does nothing,
      // and merge and compare still need two tabs.
      if (!toolbar_button_state(item, scene.commands, scene.tabs.size(), scene.find_open,
                                scene.comparing)
               .enabled)
        return {};
      return {Kind::RunCommand, 0, item.command};
    }
    default:
      return {};
  }
}

}  // namespace brisvel
