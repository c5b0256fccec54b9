// The context menu and the bookmark menu as plain data. A thin Qt layer turns
// a model into a QMenu with each action's data() = the command id; nothing
// here creates a real shortcut, the shortcut is only text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"

namespace brisvel {

struct MenuItem {
  enum class Kind : uint8_t { Command, Separator, Submenu };
  Kind kind = Kind::Command;
  CommandId command = 0;  // Command items only
  std::string label;      // already escaped for Qt ("&" doubled)
  std::string shortcut;   // empty when none
  bool enabled = false;
  bool checkable = false;  // the command has a checked rule
  bool checked = false;
  std::vector<MenuItem> children;  // Submenu items only

  // The label, then a tab and the shortcut: Qt draws the part after the tab in
  // the shortcut column.
  std::string text() const { return shortcut.empty() ? label : label + "\t" + shortcut; }
};

struct MenuModel {
  std::vector<MenuItem> items;
};

// An enabled pop-up item whose "command" is the choice's number, for the
// pop-ups that ask one question (page sizes, crop, stamp positions).
MenuItem menu_choice(uint32_t number, std::string label);
// The line between groups of items.
MenuItem menu_separator();

// The right-click menu of the window, its items in these states.
MenuModel build_context_menu(const CommandStates& states);
// The right-click menu of a bookmark row.
MenuModel build_bookmark_menu(const CommandStates& states);

// Qt reads "&x" as a mnemonic; labels and translations may contain "&".
std::string escape_mnemonics(std::string_view label);

}  // namespace brisvel
