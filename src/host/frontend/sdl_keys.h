// The window's keyboard: SDL key and text events to BIOS key codes through
// the shared key map.  Keys that type a character (with or without Shift,
// in any keyboard layout) are taken from the text event, so a layout's
// letters arrive as they are printed on the key; keys with Ctrl or Alt, and
// keys that type nothing, from the key event.  Nothing here needs a window:
// the tests feed it events by hand.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace host {

class SdlKeys {
 public:
  // What a key press asks of the window rather than of the program.
  enum class Action { kNone, kToggleFullScreen };

  Action KeyDown(const SDL_Keysym& key, std::vector<std::uint16_t>& codes);
  void TextInput(const char* utf8, std::vector<std::uint16_t>& codes);
  // The events of one poll are through: a key held with the right Alt key
  // that typed no text was Alt after all.
  void EndOfEvents(std::vector<std::uint16_t>& codes);

 private:
  // The key event already gave the code: its text, if any, is not typed.
  bool skip_text_ = false;
  // Right Alt with a character key: Alt, unless the layout makes it
  // AltGr and a text event follows.
  std::uint16_t alt_gr_candidate_ = 0;
  char alt_gr_char_ = 0;
};

}  // namespace host
