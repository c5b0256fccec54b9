#include "app/key_decoder.h"

#include <array>
#include <optional>
#include <string_view>

#include "unicode/unicode.h"

namespace brisvel {
namespace {

using K = KeyActionKind;

// PDFium's form-fill calls take Windows virtual-key codes on every platform.
namespace vk {
constexpr uint32_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kEnd = 0x23, kHome = 0x24,
                   kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kDelete = 0x2E,
                   kA = 0x41;
}  // namespace vk

bool is_letter_or_digit(int k) { return (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9'); }
bool is_f_key(int k) { return k >= key::kF1 && k <= key::kF12; }
bool is_enter(int k) { return k == key::kReturn || k == key::kEnter; }

// Keys whose code means the same in every layout, so the scan code never
// overrides them.
bool is_layout_free(int k) {
  if (is_f_key(k)) return true;
  switch (k) {
    case key::kSpace: case key::kPlus: case key::kMinus: case key::kEqual: case key::kBackslash:
    case key::kUnderscore: case key::kEscape: case key::kTab: case key::kBacktab:
    case key::kBackspace: case key::kReturn: case key::kEnter: case key::kDelete:
    case key::kHome: case key::kEnd: case key::kLeft: case key::kUp: case key::kRight:
    case key::kDown: case key::kPageUp: case key::kPageDown:
      return true;
    default:
      return false;
  }
}

// What the key is for shortcuts: a Latin letter or digit as the layout gives
// it, else the letter or digit printed at that place on a US keyboard (Cyrillic,
// Greek, Hangul jamo, the shifted digit row of AZERTY).
int logical_key(const KeyInput& in) {
  int k = in.key;
  if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
  if (is_letter_or_digit(k) || is_layout_free(k)) return k;
  // Keypad keys sit outside the table, and with Num Lock off they are arrows.
  const bool keypad = in.keypad || (in.modifiers & modifier::kKeypad);
  if (!keypad) {
    if (int us = us_position_key(in.scan_code)) return us;
  }
  return k;
}

std::u16string printable(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text)
    if (!is_control(c)) out += c;
  return out;
}

struct Chord {
  int key = 0;
  bool shift = false, ctrl = false, alt = false;
  std::u16string text;  // printable text; empty while Ctrl or Alt is held alone

  bool ctrl_only() const { return ctrl && !alt && !shift; }
};

Chord chord_of(const KeyInput& in) {
  Chord c;
  c.key = logical_key(in);
  c.shift = in.modifiers & modifier::kShift;
  c.ctrl = in.modifiers & modifier::kControl;
  // Meta (the Super key) counts with Alt: neither belongs to our shortcuts.
  c.alt = in.modifiers & (modifier::kAlt | modifier::kMeta);
  if (c.key == key::kBacktab) {
    c.key = key::kTab;
    c.shift = true;
  }
  // Ctrl alone and Alt alone make shortcuts and menu keys, not text; Ctrl+Alt
  // is AltGr on some keyboards and its text counts.
  if (c.ctrl == c.alt) c.text = printable(in.text);
  return c;
}

KeyAction act(K kind) {
  KeyAction a;
  a.kind = kind;
  return a;
}
KeyAction run(CommandId id) {
  KeyAction a = act(K::Command);
  a.command = id;
  return a;
}
KeyAction with_text(K kind, const Chord& c) {
  KeyAction a = act(kind);
  a.text = c.text;
  return a;
}
KeyAction scroll(ScrollKey s) {
  KeyAction a = act(K::Scroll);
  a.scroll = s;
  return a;
}

KeyAction decode_prompt(const Chord& c) {
  if (is_enter(c.key)) return act(K::PromptSubmit);
  if (c.key == key::kEscape) return act(K::PromptCancel);
  if (c.key == key::kBackspace) return act(K::PromptBackspace);
  if (c.key == 'V' && c.ctrl_only()) return act(K::PromptPaste);
  if (!c.text.empty()) return with_text(K::PromptText, c);
  // The prompt is modal: nothing behind it sees a key.
  return act(K::Swallow);
}

KeyAction decode_shortcut(const Chord& c, const UiModes& modes, bool letters_allowed);

KeyAction decode_live_edit(const Chord& c, const UiModes& modes) {
  if (is_enter(c.key) && c.ctrl) return act(K::TextEditCommit);
  if (c.key == key::kEscape) return act(K::TextEditCancel);
  const bool editor_key = c.key == key::kBackspace || c.key == key::kDelete ||
                          c.key == key::kHome || c.key == key::kEnd || c.key == key::kLeft ||
                          c.key == key::kRight || c.key == key::kUp || c.key == key::kDown ||
                          is_enter(c.key) ||
                          (c.ctrl && !c.alt && (c.key == 'V' || c.key == 'Y' || c.key == 'Z'));
  if (editor_key) {
    KeyAction a = act(K::TextEditKey);
    a.key = c.key;
    a.shift = c.shift;
    a.control = c.ctrl;
    return a;
  }
  if (is_f_key(c.key) || c.ctrl) {
    UiModes after = modes;
    after.live_edit_open = false;
    KeyAction a = decode_shortcut(c, after, true);
    a.commit_text_edit_first = true;
    return a;
  }
  if (!c.text.empty()) return with_text(K::TextEditText, c);
  return act(K::Swallow);
}

// Returns None when the field does not take the key, so the later steps see it.
KeyAction decode_form(const Chord& c) {
  auto form_char = [](uint32_t ch) {
    KeyAction a = act(K::FormChar);
    a.form_code = ch;
    return a;
  };
  auto form_key = [&c](uint32_t vk) {
    KeyAction a = act(K::FormKeyDown);
    a.form_code = vk;
    a.shift = c.shift;
    a.control = c.ctrl;
    return a;
  };
  if (c.alt) return act(K::None);
  switch (c.key) {
    case key::kBackspace: return form_char(vk::kBack);
    case key::kReturn: case key::kEnter: return form_char(vk::kReturn);
    case key::kTab: return form_key(vk::kTab);
    case key::kDelete: return form_key(vk::kDelete);
    case key::kHome: return form_key(vk::kHome);
    case key::kEnd: return form_key(vk::kEnd);
    case key::kLeft: return form_key(vk::kLeft);
    case key::kUp: return form_key(vk::kUp);
    case key::kRight: return form_key(vk::kRight);
    case key::kDown: return form_key(vk::kDown);
    case key::kEscape: return act(K::FormKillFocus);
    default: break;
  }
  if (c.ctrl && c.key == 'A') return form_key(vk::kA);
  if (c.ctrl && c.key == 'V') return act(K::FormPaste);
  if (!c.text.empty()) return with_text(K::FormText, c);
  return act(K::None);
}

KeyAction decode_find(const Chord& c) {
  if (c.alt) return act(K::None);
  if (is_enter(c.key)) return act(c.shift ? K::FindPrevious : K::FindNext);
  if (c.key == key::kEscape) return act(K::FindClose);
  if (c.key == key::kBackspace) return act(K::FindBackspace);
  if (c.key == 'V' && c.ctrl_only()) return act(K::FindPaste);
  if (!c.text.empty()) return with_text(K::FindText, c);
  return act(K::None);
}

KeyAction decode_escape(const UiModes& modes) {
  if (modes.tool_active) return act(K::LeaveTool);
  if (modes.pending_selection) return act(K::ClearPending);
  if (modes.window_not_normal) return act(K::LeaveFullScreen);
  return act(K::None);
}

// A shortcut of the command table's column, as keys: "Ctrl+Shift+Tab",
// "Shift+F4", "Ctrl++", "H".
struct ShortcutKeys {
  int key = 0;
  bool ctrl = false, shift = false;
};

std::optional<ShortcutKeys> parse_shortcut(std::string_view text) {
  ShortcutKeys keys;
  // "Ctrl++" is Ctrl and the plus key: a prefix only counts with a key after it.
  for (;;) {
    if (text.size() > 5 && text.starts_with("Ctrl+")) {
      keys.ctrl = true;
      text.remove_prefix(5);
    } else if (text.size() > 6 && text.starts_with("Shift+")) {
      keys.shift = true;
      text.remove_prefix(6);
    } else {
      break;
    }
  }
  if (text.empty()) return std::nullopt;
  if (text.size() == 1) {
    int k = static_cast<unsigned char>(text.front());
    if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
    if (k <= key::kSpace || k >= 0x7f) return std::nullopt;
    keys.key = k;
    return keys;
  }
  if (text == "Tab") {
    keys.key = key::kTab;
    return keys;
  }
  if (text.size() <= 3 && text.front() == 'F') {
    int n = 0;
    for (char digit : text.substr(1)) {
      if (digit < '0' || digit > '9') return std::nullopt;
      n = n * 10 + (digit - '0');
    }
    if (n < 1 || n > 12) return std::nullopt;
    keys.key = key::f(n);
    return keys;
  }
  return std::nullopt;
}

// The table's shortcuts, read once; none for a row without one.
const std::array<std::optional<ShortcutKeys>, kLastCommand>& table_shortcuts() {
  static const auto parsed = [] {
    std::array<std::optional<ShortcutKeys>, kLastCommand> out;
    for (const CommandInfo& info : command_table())
      out[info.id - kFirstCommand] = parse_shortcut(info.shortcut);
    return out;
  }();
  return parsed;
}

// The command whose shortcut in the table the chord is. What the table's text
// cannot say holds as well:
// - Plus and minus often need Shift to be typed at all, so Shift is free for
//   them, and the unshifted keys of the usual layouts count as them: Ctrl+=
//   zooms in as Ctrl++ does, Ctrl+_ out as Ctrl+-.
// - A plain letter picks its tool with or without Shift, and only while
//   `letters_allowed` (nothing is typing it).
std::optional<CommandId> table_command(const Chord& c, bool letters_allowed) {
  int k = c.key;
  if (k == key::kEqual) k = key::kPlus;
  if (k == key::kUnderscore) k = key::kMinus;
  const auto& shortcuts = table_shortcuts();
  for (size_t i = 0; i < shortcuts.size(); ++i) {
    const auto& s = shortcuts[i];
    if (!s || s->key != k || s->ctrl != c.ctrl) continue;
    const bool letter = !s->ctrl && k >= 'A' && k <= 'Z';
    if (letter && !letters_allowed) continue;
    const bool shift_free = letter || k == key::kPlus || k == key::kMinus;
    if (!shift_free && s->shift != c.shift) continue;
    return static_cast<CommandId>(i + kFirstCommand);
  }
  return std::nullopt;
}

KeyAction decode_shortcut(const Chord& c, const UiModes& modes, bool letters_allowed) {
  if (c.alt) return act(K::None);
  if (auto id = table_command(c, letters_allowed && !modes.find_bar_open)) return run(*id);
  // Keys that run no command of the table.
  if (c.ctrl) {
    if (c.shift) return act(K::None);
    if (c.key == key::kEnd) return scroll(ScrollKey::End);
    if (c.key == key::kHome) return scroll(ScrollKey::Home);
    return act(K::None);
  }
  if (c.key == key::f(3)) return act(c.shift ? K::FindPrevious : K::FindNext);
  switch (c.key) {
    case key::kEscape: return decode_escape(modes);
    case key::kReturn: case key::kEnter:
      return modes.active_tab_needs_password ? act(K::OpenPasswordPrompt) : act(K::None);
    case key::kSpace: return scroll(c.shift ? ScrollKey::ShiftSpace : ScrollKey::Space);
    case key::kPageUp: return scroll(ScrollKey::PageUp);
    case key::kPageDown: return scroll(ScrollKey::PageDown);
    case key::kHome: return scroll(ScrollKey::Home);
    case key::kEnd: return scroll(ScrollKey::End);
    case key::kUp: return scroll(ScrollKey::Up);
    case key::kDown: return scroll(ScrollKey::Down);
    case key::kLeft: return scroll(ScrollKey::Left);
    case key::kRight: return scroll(ScrollKey::Right);
    default: return act(K::None);
  }
}

}  // namespace

int us_position_key(uint32_t scan_code) {
  // X keycodes of the US layout's rows: digits 1..0, then Q..P, A..L, Z..M.
  static constexpr struct {
    uint32_t first;
    const char* keys;
  } kRows[] = {{10, "1234567890"}, {24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};
  for (const auto& row : kRows) {
    const std::string_view keys = row.keys;
    if (scan_code >= row.first && scan_code < row.first + keys.size())
      return keys[scan_code - row.first];
  }
  return 0;
}

KeyAction decode_key(const KeyInput& input, const UiModes& modes) {
  const Chord c = chord_of(input);
  if (modes.prompt_open) return decode_prompt(c);
  if (modes.live_edit_open) return decode_live_edit(c, modes);
  bool letters_allowed = true;
  if (modes.form_field_focused) {
    KeyAction a = decode_form(c);
    if (a.kind != K::None) return a;
    // Typing into a field never picks a tool, even when no text came with it.
    letters_allowed = false;
  }
  if (modes.find_bar_open) {
    KeyAction a = decode_find(c);
    if (a.kind != K::None) return a;
  }
  return decode_shortcut(c, modes, letters_allowed);
}

}  // namespace brisvel
