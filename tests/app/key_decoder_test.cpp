/*
 * Checks decode_key, which turns one key press plus the current UI modes into a KeyAction. It is
 * tested against a table of presses, against the shortcut strings of the command table, and
 * against the map from scan codes to US-layout keys. Key and modifier constants are asserted equal
 * to Qt's at compile time, so presses can be built straight from Qt values. describe() flattens an
 * action into one string: an optional commit prefix, the kind's name, and details that depend on
 * the kind. Cases set UiModes flags to show precedence: a prompt over a live edit and a form
 * field, a form field over the find bar, and a fixed chain for Esc.
 */
#include "app/key_decoder.h"

#include <QtCore/qnamespace.h>
#include <QtGui/QKeySequence>
#include <gtest/gtest.h>

#include <string>

#include "app/prompt.h"

namespace brisvel {
namespace {

// The decoder takes QKeyEvent's numbers unchanged, so its constants must be Qt's.
static_assert(key::kEscape == Qt::Key_Escape && key::kTab == Qt::Key_Tab &&
              key::kBacktab == Qt::Key_Backtab && key::kBackspace == Qt::Key_Backspace &&
              key::kReturn == Qt::Key_Return && key::kEnter == Qt::Key_Enter &&
              key::kDelete == Qt::Key_Delete && key::kHome == Qt::Key_Home &&
              key::kEnd == Qt::Key_End && key::kLeft == Qt::Key_Left && key::kUp == Qt::Key_Up &&
              key::kRight == Qt::Key_Right && key::kDown == Qt::Key_Down &&
              key::kPageUp == Qt::Key_PageUp && key::kPageDown == Qt::Key_PageDown &&
              key::kF1 == Qt::Key_F1 && key::kF12 == Qt::Key_F12 && key::f(5) == Qt::Key_F5 &&
              key::kSpace == Qt::Key_Space && key::kPlus == Qt::Key_Plus &&
              key::kMinus == Qt::Key_Minus && key::kEqual == Qt::Key_Equal &&
              key::kBackslash == Qt::Key_Backslash && key::kUnderscore == Qt::Key_Underscore &&
              'P' == Qt::Key_P && '0' == Qt::Key_0);
// Modifier bits are compared the same way, since presses OR them together as plain numbers.
static_assert(modifier::kShift == Qt::ShiftModifier && modifier::kControl == Qt::ControlModifier &&
              modifier::kAlt == Qt::AltModifier && modifier::kMeta == Qt::MetaModifier &&
              modifier::kKeypad == Qt::KeypadModifier);

// Short aliases keep the case table within its columns.
constexpr uint32_t kShift = modifier::kShift, kCtrl = modifier::kControl, kAlt = modifier::kAlt;

// X keycodes (evdev + 8) of a few keys.
constexpr uint32_t kScanP = 33, kScanC = 54, kScanV = 55, kScanT = 28, kScan1 = 10, kScan6 = 15,
                   kScanY = 29, kScanKeypad5 = 84;

// The keypad flag also ORs in the keypad modifier, so the two never disagree. The default scan
// code 0 has no US position, as the last test shows.
KeyInput press(int k, uint32_t mods = 0, std::u16string text = u"", uint32_t scan = 0,
               bool keypad = false) {
  return KeyInput{k, mods | (keypad ? modifier::kKeypad : 0u), keypad, scan, std::move(text)};
}

std::string describe(const KeyAction& a) {
  // Indexed by the kind's integer value, so the names must stay in the order of KeyActionKind's
  // enumerators. A new kind needs its name at the same position.
  static const char* const kNames[] = {
      "None",          "Swallow",         "Command",         "PromptSubmit",
      "PromptCancel",  "PromptBackspace", "PromptPaste",     "PromptText",
      "TextEditKey",   "TextEditText",    "TextEditCommit",  "TextEditCancel",
      "FormChar",      "FormKeyDown",     "FormPaste",       "FormText",
      "FormKillFocus", "FindNext",        "FindPrevious",    "FindClose",
      "FindBackspace", "FindPaste",       "FindText",        "OpenPasswordPrompt",
      "LeaveTool",     "ClearPending",    "LeaveFullScreen", "Scroll"};
  // Indexed the same way by the scroll value, so it follows that enum's order.
  static const char* const kScroll[] = {"Up",       "Down",  "Left",       "Right", "PageUp",
                                        "PageDown", "Space", "ShiftSpace", "Home",  "End"};
  // Set when a press must first commit the live text box, as with F5 while editing.
  std::string out = a.commit_text_edit_first ? "commit " : "";
  out += kNames[static_cast<int>(a.kind)];
  switch (a.kind) {
    // The command id is printed as a number, e.g. "Command 15", so cases compare ids, not names.
    case KeyActionKind::Command: out += " " + std::to_string(a.command); break;
    case KeyActionKind::Scroll:
      out += std::string(" ") + kScroll[static_cast<int>(a.scroll)];
      break;
    // Form codes are printed with the shift and ctrl flags, e.g. "FormKeyDown 9 shift" for
    // Shift+Tab.
    case KeyActionKind::FormChar:
    case KeyActionKind::FormKeyDown:
      out += " " + std::to_string(a.form_code);
      if (a.shift) out += " shift";
      if (a.control) out += " ctrl";
      break;
    // The text-box key is printed as its raw key number, followed by ctrl when Control was held.
    case KeyActionKind::TextEditKey:
      out += " " + std::to_string(a.key);
      if (a.control) out += " ctrl";
      break;
    default: break;
  }
  // Each UTF-16 unit is widened to one code point and the result appended after a blank. So "p"
  // gives "FindText p", and a typed space gives "FindText" followed by two blanks.
  if (!a.text.empty()) out += " " + to_utf8(std::u32string(a.text.begin(), a.text.end()));
  return out;
}

struct Case {
  const char* name;
  KeyInput input;
  UiModes modes;
  std::string expected;
};

// none() sets no flag; each helper below sets exactly one flag of UiModes.
UiModes none() { return {}; }
UiModes prompt() {
  UiModes m;
  m.prompt_open = true;
  return m;
}
UiModes find() {
  UiModes m;
  m.find_bar_open = true;
  return m;
}
UiModes form() {
  UiModes m;
  m.form_field_focused = true;
  return m;
}
UiModes edit() {
  UiModes m;
  m.live_edit_open = true;
  return m;
}

TEST(KeyDecoderTest, Table) {
  // A prompt, a live edit and a focused field are all open at once, to show that the prompt wins.
  UiModes prompt_over_edit = prompt();
  prompt_over_edit.live_edit_open = true;
  prompt_over_edit.form_field_focused = true;
  UiModes form_and_find = form();
  form_and_find.find_bar_open = true;
  // The only flag set is that the active tab needs a password, so Enter opens the password prompt.
  UiModes password = none();
  password.active_tab_needs_password = true;
  // Each following copy clears the flag that won in the copy before it. That walks Esc through the
  // find bar, the tool, the pending selection and full screen in turn.
  UiModes esc_all;  // every Esc target at once, peeled off one by one below
  esc_all.find_bar_open = esc_all.tool_active = esc_all.pending_selection =
      esc_all.window_not_normal = true;
  UiModes esc_tool = esc_all;
  esc_tool.find_bar_open = false;
  UiModes esc_pending = esc_tool;
  esc_pending.tool_active = false;
  UiModes esc_screen = esc_pending;
  esc_screen.pending_selection = false;

  // Scan codes come from the X keycodes above. Presses from other layouts carry a foreign key
  // value with a US key's scan code; the decoder then acts on the US letter, so Cyrillic ze on P's
  // key picks the same command as P. Explicit keys such as minus, and a letter like Z that the
  // layout already gives, keep their own meaning. The mode cases show what each open surface takes
  // and which global shortcuts still pass through.
  const Case cases[] = {
      // Letters and Ctrl letters.
      {"P picks the pen", press('P', 0, u"p", kScanP), none(), "Command 39"},
      {"Shift+P too", press('P', kShift, u"P", kScanP), none(), "Command 39"},
      {"Ctrl+P prints", press('P', kCtrl, u"\x10", kScanP), none(), "Command 21"},
      {"Alt+P is not ours", press('P', kAlt, u"p", kScanP), none(), "None"},
      {"T edits text", press('T', 0, u"t", kScanT), none(), "Command 47"},
      {"a digit alone does nothing", press('5', 0, u"5", 14), none(), "None"},
      {"Ctrl+Shift+O is not Ctrl+O", press('O', kCtrl | kShift, u"", 32), none(), "None"},
      // Plus, minus and the keypad.
      {"Ctrl+= zooms in", press(key::kEqual, kCtrl, u"=", 21), none(), "Command 8"},
      {"Ctrl+Shift+= zooms in", press(key::kPlus, kCtrl | kShift, u"+", 21), none(), "Command 8"},
      {"Ctrl+keypad plus", press(key::kPlus, kCtrl, u"+", 86, true), none(), "Command 8"},
      {"Ctrl+minus", press(key::kMinus, kCtrl, u"-", 20), none(), "Command 9"},
      {"Ctrl+keypad minus", press(key::kMinus, kCtrl, u"-", 82, true), none(), "Command 9"},
      {"Ctrl+keypad 5", press('5', kCtrl, u"5", kScanKeypad5, true), none(), "Command 6"},
      {"Ctrl+keypad 0", press('0', kCtrl, u"0", 90, true), none(), "Command 11"},
      {"Ctrl+2", press('2', kCtrl, u"2", 11), none(), "Command 10"},
      {"Ctrl+3 is nothing", press('3', kCtrl, u"3", 12), none(), "None"},
      {"Ctrl+backslash", press(key::kBackslash, kCtrl, u"\x1c", 51), none(), "Command 13"},
      {"Ctrl+Tab", press(key::kTab, kCtrl, u"\t", 23), none(), "Command 17"},
      {"Ctrl+Shift+Tab arrives as Backtab", press(key::kBacktab, kCtrl | kShift, u"", 23), none(),
       "Command 18"},
      // Other layouts: the letter at the US position.
      {"Cyrillic ze on P's key", press(0x0417, 0, u"\u0437", kScanP), none(), "Command 39"},
      {"Ctrl+Cyrillic es on C's key", press(0x0421, kCtrl, u"", kScanC), none(), "Command 4"},
      {"Hangul jamo on P's key", press(0x3154, 0, u"\u3154", kScanP), none(), "Command 39"},
      {"Ctrl+Hangul jamo on C's key", press(0x314A, kCtrl, u"", kScanC), none(), "Command 4"},
      {"AZERTY Ctrl+& is Ctrl+1", press('&', kCtrl, u"", kScan1), none(), "Command 12"},
      {"AZERTY minus on the 6 key stays minus", press(key::kMinus, kCtrl, u"-", kScan6), none(),
       "Command 9"},
      {"QWERTZ Z on the US Y key stays Z", press('Z', kCtrl, u"", kScanY), none(), "Command 43"},
      // Function keys.
      {"F4", press(key::f(4)), none(), "Command 22"},
      {"Shift+F4", press(key::f(4), kShift), none(), "Command 23"},
      {"F5", press(key::f(5)), none(), "Command 15"},
      {"F7", press(key::f(7)), none(), "Command 58"},
      {"Shift+F7", press(key::f(7), kShift), none(), "Command 59"},
      {"F11", press(key::f(11)), none(), "Command 16"},
      {"F3", press(key::f(3)), none(), "FindNext"},
      {"Shift+F3", press(key::f(3), kShift), none(), "FindPrevious"},
      // Enter and scrolling.
      {"Enter on a locked tab", press(key::kReturn, 0, u"\r"), password, "OpenPasswordPrompt"},
      {"keypad Enter on a locked tab", press(key::kEnter, 0, u"\r", 104, true), password,
       "OpenPasswordPrompt"},
      {"Enter otherwise", press(key::kReturn, 0, u"\r"), none(), "None"},
      {"Space", press(key::kSpace, 0, u" ", 65), none(), "Scroll Space"},
      {"Shift+Space", press(key::kSpace, kShift, u" ", 65), none(), "Scroll ShiftSpace"},
      {"Page Up", press(key::kPageUp), none(), "Scroll PageUp"},
      {"Ctrl+End", press(key::kEnd, kCtrl), none(), "Scroll End"},
      {"keypad arrow with Num Lock off", press(key::kLeft, 0, u"", 83, true), none(),
       "Scroll Left"},
      // Esc, in order of precedence.
      {"Esc closes the find bar first", press(key::kEscape, 0, u"\x1b"), esc_all, "FindClose"},
      {"then leaves the tool", press(key::kEscape, 0, u"\x1b"), esc_tool, "LeaveTool"},
      {"then clears a pending selection", press(key::kEscape, 0, u"\x1b"), esc_pending,
       "ClearPending"},
      {"then leaves full screen", press(key::kEscape, 0, u"\x1b"), esc_screen, "LeaveFullScreen"},
      {"and is otherwise not ours", press(key::kEscape, 0, u"\x1b"), none(), "None"},
      // The find bar takes text; letters pick no tool.
      {"P types into the find bar", press('P', 0, u"p", kScanP), find(), "FindText p"},
      {"Space types a blank there", press(key::kSpace, 0, u" ", 65), find(), "FindText  "},
      {"Enter finds the next hit", press(key::kReturn, 0, u"\r"), find(), "FindNext"},
      {"Shift+Enter the previous", press(key::kReturn, kShift, u"\r"), find(), "FindPrevious"},
      {"Backspace edits the query", press(key::kBackspace, 0, u"\b"), find(), "FindBackspace"},
      {"Ctrl+V pastes into the query", press('V', kCtrl, u"\x16", kScanV), find(), "FindPaste"},
      {"Ctrl+F still works", press('F', kCtrl, u"\x06", 41), find(), "Command 3"},
      {"arrows still scroll", press(key::kDown), find(), "Scroll Down"},
      // A prompt takes every key.
      {"P types into the prompt", press('P', 0, u"p", kScanP), prompt(), "PromptText p"},
      {"Ctrl+O is swallowed", press('O', kCtrl, u"\x0f", 32), prompt(), "Swallow"},
      {"F5 is swallowed", press(key::f(5)), prompt(), "Swallow"},
      {"Ctrl+a types nothing", press('A', kCtrl, u"\x01", 38), prompt(), "Swallow"},
      {"Alt+a types nothing", press('A', kAlt, u"a", 38), prompt(), "Swallow"},
      {"AltGr text is typed", press('@', 0, u"@", 24), prompt(), "PromptText @"},
      {"Ctrl+Alt text is typed", press('Q', kCtrl | kAlt, u"@", 24), prompt(), "PromptText @"},
      {"Enter submits", press(key::kReturn, 0, u"\r"), prompt(), "PromptSubmit"},
      {"keypad Enter submits", press(key::kEnter, 0, u"\r", 104, true), prompt(), "PromptSubmit"},
      {"Esc cancels", press(key::kEscape, 0, u"\x1b"), prompt(), "PromptCancel"},
      {"Backspace", press(key::kBackspace, 0, u"\b"), prompt(), "PromptBackspace"},
      {"Ctrl+V pastes", press('V', kCtrl, u"\x16", kScanV), prompt(), "PromptPaste"},
      {"Ctrl+V on a Cyrillic layout", press(0x041C, kCtrl, u"", kScanV), prompt(), "PromptPaste"},
      {"the prompt comes before an edit or a field", press('P', 0, u"p", kScanP), prompt_over_edit,
       "PromptText p"},
      // A focused form field.
      {"P types into the field", press('P', 0, u"p", kScanP), form(), "FormText p"},
      {"a letter without text still picks no tool", press('P', 0, u"", kScanP), form(), "None"},
      {"Ctrl+P still prints", press('P', kCtrl, u"\x10", kScanP), form(), "Command 21"},
      {"F5 still presents", press(key::f(5)), form(), "Command 15"},
      {"Backspace is a character", press(key::kBackspace, 0, u"\b"), form(), "FormChar 8"},
      {"Enter is a character", press(key::kReturn, 0, u"\r"), form(), "FormChar 13"},
      {"Shift+Tab is a key", press(key::kBacktab, kShift, u""), form(), "FormKeyDown 9 shift"},
      {"Ctrl+Tab stays in the field", press(key::kTab, kCtrl, u"\t"), form(), "FormKeyDown 9 ctrl"},
      {"Ctrl+A selects in the field", press('A', kCtrl, u"\x01", 38), form(),
       "FormKeyDown 65 ctrl"},
      {"Left moves in the field", press(key::kLeft), form(), "FormKeyDown 37"},
      {"Delete", press(key::kDelete, 0, u"\x7f"), form(), "FormKeyDown 46"},
      {"Ctrl+V pastes into the field", press('V', kCtrl, u"\x16", kScanV), form(), "FormPaste"},
      {"Esc leaves the field", press(key::kEscape, 0, u"\x1b"), form(), "FormKillFocus"},
      {"Page Down still scrolls", press(key::kPageDown), form(), "Scroll PageDown"},
      {"the field comes before the find bar", press(key::kEscape, 0, u"\x1b"), form_and_find,
       "FormKillFocus"},
      // The live text box.
      {"P is typed into the box", press('P', 0, u"p", kScanP), edit(), "TextEditText p"},
      {"F5 commits, then presents", press(key::f(5)), edit(), "commit Command 15"},
      {"Ctrl+O commits, then opens", press('O', kCtrl, u"\x0f", 32), edit(), "commit Command 1"},
      {"an unknown Ctrl key still commits", press('Q', kCtrl, u"\x11", 24), edit(), "commit None"},
      {"Ctrl+Enter commits and nothing else", press(key::kReturn, kCtrl, u"\r"), edit(),
       "TextEditCommit"},
      {"Esc discards", press(key::kEscape, 0, u"\x1b"), edit(), "TextEditCancel"},
      {"Enter is a new line", press(key::kReturn, 0, u"\r"), edit(), "TextEditKey 16777220"},
      {"Ctrl+Z undoes in the box", press('Z', kCtrl, u"\x1a", 52), edit(), "TextEditKey 90 ctrl"},
      {"Ctrl+Home moves the caret", press(key::kHome, kCtrl), edit(), "TextEditKey 16777232 ctrl"},
      {"Page Down does nothing", press(key::kPageDown), edit(), "Swallow"},
  };
  // The case name is printed on failure, since many cases share the same press.
  for (const Case& c : cases)
    EXPECT_EQ(describe(decode_key(c.input, c.modes)), c.expected) << c.name;
}

// The shortcut column of the command table is what the keys obey: each row's
// text, read the way Qt reads a key sequence, is the press that runs the row.
TEST(KeyDecoderTest, EveryShortcutOfTheCommandTableRunsItsCommand) {
  // Counts only rows that have a shortcut, for the lower bound checked at the end.
  size_t rows = 0;
  for (const CommandInfo& info : command_table()) {
    if (info.shortcut.empty()) continue;
    ++rows;
    const std::string text(info.shortcut);
    // PortableText reads the modifier names the way the command table writes them, whatever the
    // platform.
    const QKeySequence sequence =
        QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
    // Each shortcut must be a single key combination, not a chord of several presses.
    ASSERT_EQ(sequence.count(), 1) << text;
    const QKeyCombination combination = sequence[0];
    // The press carries no text and no scan code, so the decoder must match on key and modifiers
    // alone.
    const KeyInput input =
        press(combination.key(), static_cast<uint32_t>(combination.keyboardModifiers().toInt()));
    EXPECT_EQ(describe(decode_key(input, none())), "Command " + std::to_string(info.id)) << text;
  }
  // At least 30 shortcut rows must have been checked; if the column is emptied, the loop would
  // pass without checking anything.
  EXPECT_GE(rows, 30u);
}

TEST(KeyDecoderTest, UsPositions) {
  const struct {
    uint32_t scan;
    int key;
  } cases[] = {{10, '1'}, {18, '9'}, {19, '0'}, {24, 'Q'}, {33, 'P'},
               {38, 'A'}, {46, 'L'}, {52, 'Z'}, {58, 'M'}, {9, 0},
               {20, 0},   {34, 0},   {47, 0},   {59, 0},   {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(us_position_key(c.scan), c.key) << c.scan;
}

}  // namespace
}  // namespace brisvel
