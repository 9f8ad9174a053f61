// The one key map of the host side: which BIOS key code (scan code high,
// character low) a key gives with Shift, Ctrl and Alt held, as the PC's
// keyboard BIOS reports it.  The terminal's byte sequences and the window's
// key events are both turned into keys and modifiers first and then looked
// up here, so that a key gives the same code in every frontend.
#pragma once

#include <cstdint>

namespace host {

struct KeyMods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The keys that type no character of their own.
enum class PcKey {
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kEsc, kEnter, kTab, kBackspace,
};

// A key of the block above with modifiers.  Shift and Alt leave the cursor
// block as it is; Ctrl has its own code only for the keys that had one on
// the 84-key keyboard.  0 when the combination gives nothing.
std::uint16_t KeyCode(PcKey key, KeyMods mods);

// F1..F12.  Alt wins over Ctrl and Ctrl over Shift, as on the PC: the
// forty macro keys are F1-F10 plain, Shift, Ctrl and Alt.
std::uint16_t FunctionKeyCode(int n, KeyMods mods);

// The key that types the ASCII character `c` (a letter, digit or
// punctuation mark; a letter in either case) pressed with Ctrl or Alt:
// Ctrl-letter is the control character, Alt-letter the letter's scan code
// alone, Alt-digit, Alt-minus and Alt-equals have codes of their own, and
// so do Ctrl-2 (NUL), Ctrl-6, Ctrl-minus and Ctrl with [ \ ].  Without
// Ctrl or Alt, the typed character.  0 when the PC has no code for it.
std::uint16_t CharKeyCode(char c, KeyMods mods);

// A control byte (0x00-0x1F, 0x7F) as a terminal sends it for a key: the
// key that types it.
std::uint16_t ControlByteCode(std::uint8_t byte);

// A character typed as text (a keyboard layout's letters included): ASCII
// with the scan code of its key, code page 437 characters with none.  0
// when the code page has no such character.
std::uint16_t TypedCharCode(char32_t code_point);

}  // namespace host
