/*
 * Turns key presses and typed text into key codes, appended to the caller's list. KeyDown() gives
 * the code itself for cursor, Ctrl and left Alt keys and marks the text that may follow as already
 * dealt with; plain characters are left to TextInput(). With right Alt the key event alone cannot
 * decide, so a candidate code is held until text or the end of the batch settles it. Events must
 * therefore be fed in order, with EndOfEvents() after each batch.
 */
#include "host/frontend/sdl_keys.h"

#include <optional>

#include "host/frontend/key_map.h"

namespace host {

namespace {

// Keys in the first switch mean the same whatever Num Lock says; the keypad's digits and period
// are cursor keys only while it is off.
std::optional<PcKey> BlockKey(SDL_Keycode sym, bool num_lock) {
  switch (sym) {
    case SDLK_UP: return PcKey::kUp;
    case SDLK_DOWN: return PcKey::kDown;
    case SDLK_LEFT: return PcKey::kLeft;
    case SDLK_RIGHT: return PcKey::kRight;
    case SDLK_HOME: return PcKey::kHome;
    case SDLK_END: return PcKey::kEnd;
    case SDLK_PAGEUP: return PcKey::kPgUp;
    case SDLK_PAGEDOWN: return PcKey::kPgDn;
    case SDLK_INSERT: return PcKey::kIns;
    case SDLK_DELETE: return PcKey::kDel;
    case SDLK_ESCAPE: return PcKey::kEsc;
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return PcKey::kEnter;
    case SDLK_TAB: return PcKey::kTab;
    case SDLK_BACKSPACE: return PcKey::kBackspace;
    default: break;
  }
  if (num_lock) return std::nullopt;  // the keypad types digits
  switch (sym) {
    case SDLK_KP_8: return PcKey::kUp;
    case SDLK_KP_2: return PcKey::kDown;
    case SDLK_KP_4: return PcKey::kLeft;
    case SDLK_KP_6: return PcKey::kRight;
    case SDLK_KP_7: return PcKey::kHome;
    case SDLK_KP_1: return PcKey::kEnd;
    case SDLK_KP_9: return PcKey::kPgUp;
    case SDLK_KP_3: return PcKey::kPgDn;
    case SDLK_KP_0: return PcKey::kIns;
    case SDLK_KP_PERIOD: return PcKey::kDel;
    default: return std::nullopt;
  }
}

int FunctionKey(SDL_Keycode sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<int>(sym - SDLK_F1) + 1;
  return 0;
}

// The next code point of UTF-8 text; malformed bytes are skipped.
bool NextCodePoint(const unsigned char*& p, char32_t& cp) {
  while (*p) {
    const unsigned char b = *p++;
    if (b < 0x80) {
      cp = b;
      return true;
    }
    const int length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (length == 0) continue;
    // The mask keeps the lead byte's payload: for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29
    // gives 0xE9.
    char32_t value = b & (0x7F >> length);
    int i = 1;
    for (; i < length && (*p & 0xC0) == 0x80; ++i) value = (value << 6) | (*p++ & 0x3F);
    // The byte that broke the sequence has not been consumed, so it is tried as a start of its
    // own; a terminating zero ends the loop the same way.
    if (i < length) continue;
    cp = value;
    return true;
  }
  return false;
}

}  // namespace

SdlKeys::Action SdlKeys::KeyDown(const SDL_Keysym& key, std::vector<std::uint16_t>& codes) {
  // A new key: whatever the last one held back is settled.
  EndOfEvents(codes);
  skip_text_ = false;
  const Uint16 mod = key.mod;
  const bool left_alt = mod & KMOD_LALT;
  const bool right_alt = mod & KMOD_RALT;
  KeyMods m{.shift = (mod & KMOD_SHIFT) != 0, .ctrl = (mod & KMOD_CTRL) != 0,
            .alt = left_alt || right_alt};
  const SDL_Keycode sym = key.sym;

  // Tested before BlockKey(), which would otherwise take Enter as a key for the program.
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && m.alt) {
    skip_text_ = true;
    return Action::kToggleFullScreen;
  }
  if (const int n = FunctionKey(sym)) {
    codes.push_back(FunctionKeyCode(n, m));
    return Action::kNone;
  }
  if (const auto block = BlockKey(sym, (mod & KMOD_NUM) != 0)) {
    if (const std::uint16_t code = KeyCode(*block, m)) codes.push_back(code);
    skip_text_ = true;  // the keypad's digit, when its key is read as a cursor key
    return Action::kNone;
  }
  if (sym < 32 || sym > 126) return Action::kNone;  // text, or a key the PC does not have
  const char c = static_cast<char>(sym);
  if (m.ctrl || left_alt) {
    // Alt wins over Ctrl, as on the PC.
    if (const std::uint16_t code = CharKeyCode(c, m)) codes.push_back(code);
    skip_text_ = true;
  } else if (right_alt) {
    // Held, not sent: the text event decides. A zero here means no candidate, and text is then
    // typed as usual.
    alt_gr_candidate_ = CharKeyCode(c, m);
    alt_gr_char_ = c;
  }
  return Action::kNone;
}

void SdlKeys::TextInput(const char* utf8, std::vector<std::uint16_t>& codes) {
  // Setting bit 0x20 on both sides ignores case. With right Alt and Q, the text "q" or "Q" sends
  // the held Alt code, while "@" drops it and is typed itself.
  if (alt_gr_candidate_) {
    // The key's own character is Alt with the key; anything else is what
    // the layout's AltGr types.
    const bool own = utf8[0] != 0 && utf8[1] == 0 &&
                     (utf8[0] | 0x20) == (alt_gr_char_ | 0x20);
    if (own) {
      EndOfEvents(codes);
      skip_text_ = true;
      return;
    }
    alt_gr_candidate_ = 0;
  }
  if (skip_text_) return;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  char32_t cp = 0;
  while (NextCodePoint(p, cp))
    if (const std::uint16_t code = TypedCharCode(cp)) codes.push_back(code);
}

// Clears the candidate as it sends it, so a further call adds nothing.
void SdlKeys::EndOfEvents(std::vector<std::uint16_t>& codes) {
  if (alt_gr_candidate_) codes.push_back(alt_gr_candidate_);
  alt_gr_candidate_ = 0;
}

}  // namespace host
