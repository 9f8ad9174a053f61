/*
 * Walks the text once, decoding a character at a time and appending to the caller's list; input
 * that yields no key is stepped over, so bad bytes never end the paste.
 */
#include "host/frontend/pasted_text.h"

#include "host/frontend/key_map.h"
#include "pc/keyboard.h"

namespace host {

void AppendPastedKeys(std::string_view utf8, std::vector<std::uint16_t>& keys) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b == '\r' || b == '\n') {
      keys.push_back(pc::key::kEnter);
      i += b == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (b == '\t') {
      keys.push_back(pc::key::kTab);
      ++i;
      continue;
    }
    // Stray continuation bytes, C0, C1 and anything above F4 give 0.
    const int length = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
      ++i;  // not UTF-8: left out
      continue;
    }
    // The mask keeps the lead byte's payload: E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t cp = length == 1 ? b : b & (0x7F >> length);
    bool whole = true;
    for (int k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) whole = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!whole) {
      // Skipping only the lead byte keeps what follows: C3 41 still types the A.
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(length);
    if (cp < 0x20 || cp == 0x7F) continue;  // other control characters
    if (const std::uint16_t code = TypedCharCode(cp)) keys.push_back(code);
  }
}

}  // namespace host
