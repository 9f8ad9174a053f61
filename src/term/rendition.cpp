// ESC [ ... m: the text colours.
#include <array>
#include <span>

#include "term/emulator.h"

namespace vanto {

void Emulator::SelectRendition(std::string_view parameters) {
  sgrColourSeen = false;
  if (parameters.empty()) {
    SetColours(7, 0);
    return;
  }
  // At most nine values; further ones are ignored.  (Kept on the stack: a
  // host sends one of these every few characters.)
  std::array<int, kRenditionValues> values;
  std::size_t count = 0;
  for (std::string_view rest = parameters;;) {
    const std::size_t semicolon = rest.find(';');
    int v = 1;
    if (!ReadInteger(rest.substr(0, semicolon), v)) v = 1;
    values[count++] = v;
    if (semicolon == std::string_view::npos || count == kRenditionValues) break;
    rest.remove_prefix(semicolon + 1);
  }
  const std::span<const int> given(values.data(), count);
  // Colour codes first, so that bold or blink given in the same sequence
  // survive the colour replacing the whole foreground.
  for (int v : given) {
    if (v < 30) continue;
    ApplyRenditionCode(v);
    sgrColourSeen = true;
  }
  for (int v : given)
    if (v < 30) ApplyRenditionCode(v);
  ApplyConsoleAttr();
}

void Emulator::ApplyRenditionCode(int v) {
  const auto colour = [](int c) { return static_cast<std::uint8_t>(c); };
  switch (v) {
    case 0:
      if (sgrColourSeen) {
        textColour = colour(textColour % 8);
      } else {
        textColour = 7;
        backColour = 0;
      }
      break;
    case 1: textColour = colour(textColour % 8 + 8); break;
    case 2: textColour = colour(textColour % 8); break;
    case 5: textColour = colour(textColour % 16 + 16); break;
    case 7: {
      const std::uint8_t oldText = textColour;
      textColour = backColour;
      backColour = colour(oldText % 8);
      break;
    }
    case 8: textColour = backColour; break;
    default:
      if (v >= 30 && v <= 37)
        textColour = kAnsiColourMap[v - 30];
      else if (v >= 40 && v <= 47)
        backColour = kAnsiColourMap[v - 40];
      break;
  }
}

}  // namespace vanto
