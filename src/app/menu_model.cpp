/*
 * Builds the right-click menu and the bookmark menu as trees of MenuItem from lists of command
 * ids, where 0 marks a separator. Each command item takes its label, shortcut text and
 * checkability from the command table, and its enabled and checked flags from the CommandStates
 * passed in. A submenu wraps one such list under a translated title, and every label goes through
 * escape_mnemonics so a literal ampersand is not read as a mnemonic marker.
 */
#include "app/menu_model.h"

#include <initializer_list>

#include "i18n/tr.h"

namespace brisvel {
namespace {

// 0 stands for a separator in the lists below.
constexpr CommandId kSeparator = 0;

MenuItem command_item(CommandId id, const CommandStates& states) {
  // The id must be one that command_info finds, because info is dereferenced with no check. The
  // states are indexed by the same id.
  const CommandInfo* info = command_info(id);
  const CommandState state = states[id];
  MenuItem item;
  item.kind = MenuItem::Kind::Command;
  item.command = id;
  item.label = escape_mnemonics(command_label(id));
  item.shortcut = std::string(info->shortcut);
  item.enabled = state.enabled;
  // Whether the item can show a check comes from the table's rule, while whether it is checked now
  // comes from the live state.
  item.checkable = info->check != CheckRule::None;
  item.checked = state.checked;
  return item;
}

// Order is kept as listed: each 0 becomes a separator in place, and every other id becomes a
// command item.
std::vector<MenuItem> items(std::initializer_list<CommandId> ids, const CommandStates& states) {
  std::vector<MenuItem> out;
  for (CommandId id : ids) {
    if (id == kSeparator) {
      out.push_back(menu_separator());
    } else {
      out.push_back(command_item(id, states));
    }
  }
  return out;
}

MenuItem submenu(std::string_view korean, std::string_view english,
                 std::initializer_list<CommandId> ids, const CommandStates& states) {
  MenuItem item;
  item.kind = MenuItem::Kind::Submenu;
  item.label = escape_mnemonics(tr(korean, english));
  // The submenu itself is always enabled, even when all of its children are disabled.
  item.enabled = true;
  item.children = items(ids, states);
  return item;
}

void append(std::vector<MenuItem>& to, std::vector<MenuItem> more) {
  for (auto& item : more) to.push_back(std::move(item));
}

}  // namespace

// Each '&' is doubled and all other characters are copied unchanged. For example, "Save & close"
// (12 chars) becomes "Save && close" (13), so the reserve is exact only when the label has no '&'.
std::string escape_mnemonics(std::string_view label) {
  std::string out;
  out.reserve(label.size());
  for (char c : label) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

MenuModel build_context_menu(const CommandStates& c) {
  using namespace command;
  MenuModel menu;
  auto& m = menu.items;
  // The menu runs: top-level file and copy items, then the six submenus, then check for updates
  // and about. Undo appears in both the Annotate and Edit submenus.
  append(m, items({kOpen, kSaveAs, kPrint, kCloseTab, kSeparator, kFind, kCopy, kSeparator}, c));
  m.push_back(submenu("보기", "View",
                      {kContinuous, kSinglePage, kTwoPages, kSeparator, kFitWidth, kFitPage,
                       kActualSize, kZoomIn, kZoomOut, kSeparator, kThumbnails, kBookmarks,
                       kSeparator, kSideBySide, kScrollTogether, kSeparator, kPresentation,
                       kFullScreen},
                      c));
  m.push_back(submenu("주석", "Annotate",
                      {kHighlight, kUnderline, kStrikethrough, kSeparator, kPen, kRectangle,
                       kEllipse, kNote, kSeparator, kUndo},
                      c));
  m.push_back(submenu("편집", "Edit",
                      {kEditText, kAddText, kRedact, kInsertImage, kFormFields, kSeparator,
                       kPageNumbers, kHeader, kWatermark, kSeparator, kUndo},
                      c));
  m.push_back(submenu("쪽 정리", "Organize pages",
                      {kExtract, kDelete, kSeparator, kRotateRight, kRotateLeft, kRotate180,
                       kSeparator, kCrop, kPageSize, kSeparator, kInsertPdf, kSplit, kSeparator,
                       kMergeOpen, kMergeFiles},
                      c));
  m.push_back(submenu("변환", "Convert", {kSaveJpg, kSavePng, kSaveText}, c));
  m.push_back(submenu("문서 도구", "Document tools",
                      {kRecognizeText, kMakeSmaller, kSeparator, kSign, kAddBookmark, kSeparator,
                       kAddPassword, kRemovePassword, kSeparator, kCompare, kNextDifference,
                       kPreviousDifference},
                      c));
  append(m, items({kSeparator, kCheckUpdates, kAbout}, c));
  return menu;
}

MenuModel build_bookmark_menu(const CommandStates& c) {
  using namespace command;
  return MenuModel{items({kAddBookmark, kRenameBookmark, kDeleteBookmark}, c)};
}

MenuItem menu_separator() {
  MenuItem separator;
  separator.kind = MenuItem::Kind::Separator;
  return separator;
}

// The caller's number goes in the command field, to be read back when the item is picked. The kind
// stays at MenuItem's default, and the label is escaped like the others.
MenuItem menu_choice(uint32_t number, std::string label) {
  MenuItem item;
  item.command = number;
  item.label = escape_mnemonics(label);
  item.enabled = true;
  return item;
}

}  // namespace brisvel
