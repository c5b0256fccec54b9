// Turns one key press into what the program does with it, given which part of
// the window takes the keyboard at that moment. Pure: the widget passes
// QKeyEvent's numbers through unchanged and carries out the result.
#pragma once

#include <cstdint>
#include <string>

#include "app/commands.h"
#include "view/navigation.h"

namespace brisvel {

// Qt's key codes (Qt::Key), so no conversion is needed on the way in. Letters
// and digits are their upper-case ASCII codes.
namespace key {
inline constexpr int kSpace = 0x20, kPlus = 0x2b, kMinus = 0x2d, kEqual = 0x3d,
                     kBackslash = 0x5c, kUnderscore = 0x5f;
inline constexpr int kEscape = 0x01000000, kTab = 0x01000001, kBacktab = 0x01000002,
                     kBackspace = 0x01000003, kReturn = 0x01000004, kEnter = 0x01000005,
                     kDelete = 0x01000007, kHome = 0x01000010, kEnd = 0x01000011,
                     kLeft = 0x01000012, kUp = 0x01000013, kRight = 0x01000014,
                     kDown = 0x01000015, kPageUp = 0x01000016, kPageDown = 0x01000017,
                     kF1 = 0x01000030, kF12 = 0x0100003b;
constexpr int f(int n) { return kF1 + n - 1; }
}  // namespace key

// Qt's modifier bits (Qt::KeyboardModifier).
namespace modifier {
inline constexpr uint32_t kShift = 0x02000000, kControl = 0x04000000, kAlt = 0x08000000,
                          kMeta = 0x10000000, kKeypad = 0x20000000;
}  // namespace modifier

struct KeyInput {
  int key = 0;             // QKeyEvent::key()
  uint32_t modifiers = 0;  // QKeyEvent::modifiers()
  bool keypad = false;     // the key is on the numeric keypad
  // QKeyEvent::nativeScanCode(): the X keyboard keycode (evdev code + 8) on X11
  // and Wayland. Used to find a letter or digit when the layout gives another
  // alphabet.
  uint32_t scan_code = 0;
  std::u16string text;  // QKeyEvent::text()
};

// Who takes the keyboard now, and the state the Esc and Enter keys depend on.
struct UiModes {
  bool prompt_open = false;
  bool live_edit_open = false;
  bool form_field_focused = false;
  bool find_bar_open = false;
  bool tool_active = false;
  bool pending_selection = false;  // some tab has a pending selection or gesture
  bool window_not_normal = false;  // full screen or presentation
  bool active_tab_needs_password = false;
};

enum class KeyActionKind : uint8_t {
  None,     // not for us: the widget passes the key on
  Swallow,  // taken, and nothing happens
  Command,  // run `command` (if its state allows)
  PromptSubmit, PromptCancel, PromptBackspace, PromptPaste, PromptText,
  // The live text box: `key` with `shift`/`control` for its editing keys.
  TextEditKey, TextEditText, TextEditCommit, TextEditCancel,
  // The focused form field: `form_code` is the character (FormChar) or
  // PDFium's virtual-key code (FormKeyDown).
  FormChar, FormKeyDown, FormPaste, FormText, FormKillFocus,
  FindNext, FindPrevious, FindClose, FindBackspace, FindPaste, FindText,
  OpenPasswordPrompt,
  LeaveTool, ClearPending, LeaveFullScreen,
  Scroll,
};

struct KeyAction {
  KeyActionKind kind = KeyActionKind::None;
  // An open live text edit ends with commit before this action (F-keys and
  // Ctrl shortcuts during an edit); set even when the action itself is None.
  bool commit_text_edit_first = false;
  CommandId command = 0;
  // The *Text kinds: what was typed, control characters removed. Never set
  // while Ctrl or Alt is held alone.
  std::u16string text;
  int key = 0;          // TextEditKey: the key as decoded (letters by their US position)
  bool shift = false, control = false;
  uint32_t form_code = 0;
  ScrollKey scroll = ScrollKey::Down;
};

// First taker wins: an open prompt (every key, it is modal), the live text box,
// a focused form field (plain letters never reach the shortcuts), the find
// bar, then the shortcuts: the shortcut column of the command table, and the
// keys that run no command (scrolling, Esc, Enter on a locked tab, F3). A
// disabled command still comes back as Command; the caller checks
// command_state, so its shortcut does nothing.
KeyAction decode_key(const KeyInput& input, const UiModes& modes);

// The letter or digit (as a key code) at the US position of the X keycode, or 0.
int us_position_key(uint32_t scan_code);

}  // namespace brisvel
