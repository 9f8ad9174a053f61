// How many colours a terminal shows, found the way terminal programs find
// it, and the colours of its 256-colour palette.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/video/frame.h"

namespace host {

enum class ColourDepth { kAnsi16, k256, kTrueColour };

// What the terminal's description (terminfo) says of its colours.
struct TerminfoColours {
  int colors = -1;   // the `colors` number, -1 when absent
  bool rgb = false;  // the `RGB` flag: colours are given as red, green, blue
  bool tc = false;   // the `Tc` flag (tmux's name for 24-bit colour)
};

// The description of terminal `term`, from the terminfo database; none
// when there is no such entry (or no TERM).
std::optional<TerminfoColours> LookUpTerminfo(const char* term);

// 24-bit colour when COLORTERM is truecolor or 24bit, the description has
// RGB, Tc or 2^24 colours, or TERM ends in -direct; the 256-colour palette
// when the description has 256 colours or more, or TERM ends in -256color;
// else the 16 ANSI colours.  The richest of these wins.
ColourDepth ChooseColourDepth(const char* colorterm, const char* term, const std::optional<TerminfoColours>& info);

// The same from this process's environment and the terminfo database.
ColourDepth DetectColourDepth();

// The index of the 256-colour palette's colour nearest `c` as the eye
// sees it (the least distance in CIE L*a*b*), among its 6x6x6 cube
// (16-231) and its grey ramp (232-255); the first 16, which each terminal
// shows in colours of its own, are not used.  Nearest by red, green and
// blue alone would often take a brighter, greyer colour of the cube (a
// bright red as salmon or orange).
int Nearest256(pc::Rgb c);

// A colour in CIE L*a*b* (D65), where distances follow what the eye sees.
struct Lab {
  double l = 0, a = 0, b = 0;
};
Lab ToLab(pc::Rgb c);
// The colour of index 16 to 255 (the cube and the ramp).
pc::Rgb Colour256(int index);

// --tty-graphics: how graphics screens are shown (auto, blocks or sixel)
// and, when given, the colour level instead of the one found: 16, 256 or
// 24bit, as "blocks,256", or alone as "256".
struct TtyGraphics {
  std::string way = "auto";
  std::optional<ColourDepth> depth;
};
std::optional<TtyGraphics> ParseTtyGraphics(std::string_view value);

}  // namespace host
