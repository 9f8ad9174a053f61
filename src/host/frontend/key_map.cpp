/*
 * Maps keys with modifiers, characters and terminal control bytes to 16-bit BIOS codes through
 * pure functions without shared state. Control bytes are turned back into the Ctrl combination
 * that types them where they need a scan code, and typed text falls back to code page 437. A
 * result of 0 means no code.
 */
#include "host/frontend/key_map.h"

#include "host/frontend/cp437.h"
#include "pc/keyboard.h"

namespace host {

namespace k = pc::key;

std::uint16_t KeyCode(PcKey key, KeyMods m) {
  switch (key) {
    case PcKey::kUp: return k::kUp;
    case PcKey::kDown: return k::kDown;
    // Ctrl counts only without Alt; Ctrl-Alt-Left gives the plain Left code.
    case PcKey::kLeft: return m.ctrl && !m.alt ? k::kCtrlLeft : k::kLeft;
    case PcKey::kRight: return m.ctrl && !m.alt ? k::kCtrlRight : k::kRight;
    case PcKey::kHome: return m.ctrl && !m.alt ? k::kCtrlHome : k::kHome;
    case PcKey::kEnd: return m.ctrl && !m.alt ? k::kCtrlEnd : k::kEnd;
    case PcKey::kPgUp: return m.ctrl && !m.alt ? k::kCtrlPgUp : k::kPgUp;
    case PcKey::kPgDn: return m.ctrl && !m.alt ? k::kCtrlPgDn : k::kPgDn;
    case PcKey::kIns: return k::kIns;
    case PcKey::kDel: return k::kDel;
    case PcKey::kEsc: return k::kEsc;
    case PcKey::kEnter: return m.ctrl && !m.alt ? k::Code(0x1C, 0x0A) : k::kEnter;
    case PcKey::kTab: return m.shift && !m.ctrl && !m.alt ? k::kShiftTab : k::kTab;
    case PcKey::kBackspace: return m.ctrl && !m.alt ? k::Code(0x0E, 0x7F) : k::kBackspace;
  }
  return 0;
}

std::uint16_t FunctionKeyCode(int n, KeyMods m) {
  if (n < 1 || n > 12) return 0;
  if (n <= 10) {
    if (m.alt) return k::AltF(n);
    if (m.ctrl) return k::CtrlF(n);
    if (m.shift) return k::ShiftF(n);
    return k::F(n);
  }
  // F11 and F12 take adjacent scan codes in each modifier group: Ctrl-F12 is 0x89 + 1 = 0x8A,
  // returned as 0x8A00.
  const int scan = (m.alt ? 0x8B : m.ctrl ? 0x89 : m.shift ? 0x87 : 0x85) + (n - 11);
  return static_cast<std::uint16_t>(scan << 8);
}

std::uint16_t CharKeyCode(char c, KeyMods m) {
  const auto u = static_cast<unsigned char>(c);
  const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  // Alt is tested first, so Ctrl-Alt-A gives the Alt-A code.
  if (m.alt) {
    if (letter) return k::Alt(c);
    // Alt-5 gives 0x78 + 4 = 0x7C, so 0x7C00; 0 follows 9 on the keyboard and is handled apart.
    if (u >= '1' && u <= '9') return static_cast<std::uint16_t>((0x78 + (u - '1')) << 8);
    if (u == '0') return 0x8100;
    if (u == '-') return 0x8200;
    if (u == '=') return 0x8300;
    return 0;
  }
  if (m.ctrl) {
    // Setting bit 0x20 folds case: 'C' (0x43) becomes 0x63, and 0x63 - 0x61 + 1 = 3.
    if (letter) return k::Char(static_cast<char>((u | 0x20) - 'a' + 1));
    switch (u) {
      case '2': case '@': return k::Code(0x03, 0x00);
      case '6': case '^': return k::Code(0x07, 0x1E);
      case '-': case '_': return k::Code(0x0C, 0x1F);
      case '[': return k::Code(0x1A, 0x1B);
      case '\\': return k::Code(0x2B, 0x1C);
      case ']': return k::Code(0x1B, 0x1D);
      default: return 0;
    }
  }
  if (u < 32 || u > 126) return 0;
  return k::Char(c);
}

std::uint16_t ControlByteCode(std::uint8_t b) {
  switch (b) {
    case 0x00: return CharKeyCode('@', {.ctrl = true});
    case 0x0A: case 0x0D: return k::kEnter;
    case 0x08: case 0x7F: return k::kBackspace;
    case 0x09: return k::kTab;
    case 0x1B: return k::kEsc;
    case 0x1C: return CharKeyCode('\\', {.ctrl = true});
    case 0x1D: return CharKeyCode(']', {.ctrl = true});
    case 0x1E: return CharKeyCode('^', {.ctrl = true});
    case 0x1F: return CharKeyCode('_', {.ctrl = true});
    default: break;
  }
  // Backspace, Tab, line feed and carriage return were taken above, so Ctrl-H arrives as Backspace
  // and Ctrl-J as Enter.
  if (b >= 0x01 && b <= 0x1A) return k::Char(static_cast<char>(b));
  return 0;
}

std::uint16_t TypedCharCode(char32_t cp) {
  if (cp >= 32 && cp <= 126) return k::Char(static_cast<char>(cp));
  // Control characters and DEL stop here, since the code page lookup does not cover ASCII.
  if (cp < 0x80) return 0;
  if (const auto byte = Cp437FromUnicode(cp)) return k::Code(0, *byte);
  return 0;
}

}  // namespace host
