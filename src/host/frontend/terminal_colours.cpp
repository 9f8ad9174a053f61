/*
 * Finds how many colours a terminal shows and maps 24-bit colours to its 256-colour palette.
 * DetectColourDepth feeds the environment and the terminfo entry to ChooseColourDepth, which
 * itself reads neither. Nearest256 compares colours by way of ToLab and LabDistance, against a
 * table made once from Colour256. ParseTtyGraphics reads the option that can set the depth by
 * hand.
 */
#include "host/frontend/terminal_colours.h"

#include <term.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>

// The curses headers name some capabilities as macros.
#undef colors

namespace host {

namespace {

// The six levels of each component in the colour cube.
constexpr std::array<int, 6> kCube = {0, 95, 135, 175, 215, 255};

}  // namespace

std::optional<TerminfoColours> LookUpTerminfo(const char* term) {
  if (!term || !*term) return std::nullopt;
  // setupterm reports through `error` instead of printing when it is given.
  int error = 0;
  // setupterm replaces the library's global current terminal, so the caller's is kept and put back
  // on both ways out.
  TERMINAL* saved = cur_term;
  if (setupterm(term, -1, &error) != 0) {  // ERR
    cur_term = saved;
    return std::nullopt;
  }
  TerminfoColours info;
  info.colors = tigetnum(const_cast<char*>("colors"));
  // tigetnum gives -2 for a name that is not a number capability; both negative answers become -1.
  if (info.colors < 0) info.colors = -1;
  // tigetflag gives -1 for a name that is not a flag, which must not count as true.
  info.rgb = tigetflag(const_cast<char*>("RGB")) > 0;
  info.tc = tigetflag(const_cast<char*>("Tc")) > 0;
  // The entry just loaded is freed while it is still the current one; after the next line its
  // pointer would be lost.
  del_curterm(cur_term);
  cur_term = saved;
  return info;
}

// Tests run from the richest depth down, so a name ending in -256color still gets 24-bit colour
// when COLORTERM says so. The name's ending also serves when there is no terminfo entry.
ColourDepth ChooseColourDepth(const char* colorterm, const char* term, const std::optional<TerminfoColours>& info) {
  const std::string_view ct = colorterm ? colorterm : "";
  const std::string_view name = term ? term : "";
  if (ct == "truecolor" || ct == "24bit") return ColourDepth::kTrueColour;
  if (info && (info->rgb || info->tc || info->colors >= (1 << 24))) return ColourDepth::kTrueColour;
  if (name.ends_with("-direct")) return ColourDepth::kTrueColour;
  if (info && info->colors >= 256) return ColourDepth::k256;
  if (name.ends_with("-256color")) return ColourDepth::k256;
  return ColourDepth::kAnsi16;
}

ColourDepth DetectColourDepth() {
  const char* term = std::getenv("TERM");
  return ChooseColourDepth(std::getenv("COLORTERM"), term, LookUpTerminfo(term));
}

// Index 196 is 180 in the cube, digits 5, 0, 0 in base six, so pure red; the ramp runs from 8 at
// 232 to 238 at 255. An index below 16 gives the cube's black.
pc::Rgb Colour256(int index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int i = std::max(index, 16) - 16;
  return {static_cast<std::uint8_t>(kCube[static_cast<std::size_t>(i / 36)]),
          static_cast<std::uint8_t>(kCube[static_cast<std::size_t>(i / 6 % 6)]),
          static_cast<std::uint8_t>(kCube[static_cast<std::size_t>(i % 6)])};
}

Lab ToLab(pc::Rgb c) {
  // sRGB to linear light, to XYZ (D65 white), to CIE L*a*b*.
  static const std::array<double, 256> linear = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double v = i / 255.0;
      t[static_cast<std::size_t>(i)] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  const double r = linear[c.r], g = linear[c.g], b = linear[c.b];
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  // Below the threshold a straight line replaces the cube root, which is too steep near black; at
  // 0 it gives 16/116, so that L comes out as 0.
  const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  const double fx = f(x), fy = f(y), fz = f(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The square of the distance: it orders colours the same way without a root, but is not itself a
// length.
double LabDistance(const Lab& p, const Lab& q) {
  const double dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
  return dl * dl + da * da + db * db;
}

int Nearest256(pc::Rgb c) {
  // Table entry n - 16 belongs to palette index n. It is built at the first call, so later calls
  // convert only the wanted colour.
  static const std::array<Lab, 240> palette = [] {
    std::array<Lab, 240> t{};
    for (int n = 16; n < 256; ++n) t[static_cast<std::size_t>(n - 16)] = ToLab(Colour256(n));
    return t;
  }();
  const Lab want = ToLab(c);
  int best = 16;
  double best_distance = LabDistance(want, palette[0]);
  for (int n = 17; n < 256; ++n) {
    const double d = LabDistance(want, palette[static_cast<std::size_t>(n - 16)]);
    if (d < best_distance) {
      best = n;
      best_distance = d;
    }
  }
  return best;
}

// Words may come in either order, but one way and one depth at most: "blocks,256" sets both, "256"
// leaves the way at auto, and "16,256" is refused.
std::optional<TtyGraphics> ParseTtyGraphics(std::string_view value) {
  TtyGraphics g;
  bool way = false;
  while (true) {
    const std::size_t comma = value.find(',');
    const std::string_view word = value.substr(0, comma);
    if (word == "auto" || word == "blocks" || word == "sixel") {
      if (way) return std::nullopt;
      way = true;
      g.way = std::string(word);
    } else if (word == "16" || word == "256" || word == "24bit" || word == "truecolor") {
      if (g.depth) return std::nullopt;
      g.depth = word == "16" ? ColourDepth::kAnsi16 : word == "256" ? ColourDepth::k256 : ColourDepth::kTrueColour;
    } else {
      // An empty word ends up here too, so an empty value or a trailing comma is refused.
      return std::nullopt;
    }
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return g;
}

}  // namespace host
