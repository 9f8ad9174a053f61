// Colours: a picture's colour table turned into what the display can show.
#pragma once

#include <array>
#include <cstdint>

#include "image/gif_decoder.h"

namespace vanto {

// GIF colour index -> value written into video memory.
using ColourMap = std::array<std::uint8_t, 256>;
// Palette registers 0 to 15 (6-bit EGA colour codes) and the overscan
// register.
using EgaPalette = std::array<std::uint8_t, 17>;
// 256 DAC entries of red, green, blue, 6 bits each.
using DacTable = std::array<std::uint8_t, 768>;

inline constexpr EgaPalette kDefaultEgaPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                                   0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

// The 6-bit EGA colour code nearest an 8-bit red, green, blue triple: per
// component, below 64 nothing, 64-127 the one-third bit, 128-192 the
// two-thirds bit, 193-255 both.  Red has 20h/04h, green 10h/02h, blue
// 08h/01h (one third / two thirds).
constexpr std::uint8_t EgaCode(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  auto bits = [](std::uint8_t c, std::uint8_t third, std::uint8_t twoThirds) -> std::uint8_t {
    if (c < 64) return 0;
    if (c < 128) return third;
    if (c <= 192) return twoThirds;
    return static_cast<std::uint8_t>(third | twoThirds);
  };
  return static_cast<std::uint8_t>(bits(red, 0x20, 0x04) | bits(green, 0x10, 0x02) | bits(blue, 0x08, 0x01));
}

// The 8-bit level (0, 85, 170, 255) of one component of an EGA code.
constexpr int EgaLevel(std::uint8_t code, std::uint8_t third, std::uint8_t twoThirds) {
  return ((code & twoThirds) ? 170 : 0) + ((code & third) ? 85 : 0);
}

// The 200-line modes (0Dh, 0Eh) show a palette register's value as the
// 16 colours of a CGA monitor: blue, green and red in bits 0-2 and the
// intensity in bit 4 (bits 3 and 5 are not looked at).
struct Rgb8 {
  std::uint8_t red, green, blue;
};
constexpr Rgb8 RgbiColour(std::uint8_t code) {
  const std::uint8_t bright = (code & 0x10) ? 0x55 : 0x00;
  Rgb8 c{static_cast<std::uint8_t>(((code & 4) ? 0xAA : 0) + bright),
         static_cast<std::uint8_t>(((code & 2) ? 0xAA : 0) + bright),
         static_cast<std::uint8_t>(((code & 1) ? 0xAA : 0) + bright)};
  if ((code & 0x17) == 0x06) c.green = 0x55;  // dark yellow shows as brown
  return c;
}
// The RGBI code of the colour nearest an 8-bit triple; ties keep the lower
// of the 16 colours in CGA order.
std::uint8_t RgbiCode(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Everything the palette work prepares and the mode entry loads.
struct Palettes {
  // One map per table selector (global 0, local 1); entries past the
  // table's highest index are left as they were.
  std::array<ColourMap, 2> maps{};
  // The map TranslateRow applies, copied from the image's table.
  ColourMap active{};
  EgaPalette ega = kDefaultEgaPalette;
  // All 0 at start; entries a table does not reach keep what they had.
  DacTable dac{};
};

}  // namespace vanto
