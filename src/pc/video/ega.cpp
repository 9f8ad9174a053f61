/*
 * Gives the shared core what is particular to the EGA: 256 KB of memory, mode tables by display
 * type, and a palette worked out ahead for all 64 codes.
 */
#include "pc/video/ega.h"

#include "pc/video/cga.h"

namespace pc {

Ega::Ega(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock)
    : VgaCore(config, memory, ports, clock, 0x40000) {}

const ModeInfo* Ega::FindMode(std::uint8_t number) const {
  return pc::FindMode(IsMonochrome(config_.card) ? modes::EgaMono() : modes::Ega(), number);
}

Rgb Ega::EnhancedColour(int code) {
  auto level = [code](int two_thirds, int one_third) {
    return static_cast<std::uint8_t>(((code & two_thirds) ? 0xAA : 0) + ((code & one_third) ? 0x55 : 0));
  };
  // Each gun has a two-thirds and a one-third bit: code 14h gives red AAh, green 55h and no blue,
  // which is brown.
  return {level(0x04, 0x20), level(0x02, 0x10), level(0x01, 0x08)};
}

Rgb Ega::TwoHundredLineColour(int code) { return Cga::Colour((code & 0x07) | ((code & 0x10) ? 0x08 : 0)); }

Rgb Ega::MonochromeLevel(int code) {
  const bool video = code & 0x08;
  const bool intensity = code & 0x10;
  const std::uint8_t v = video ? (intensity ? 0xFF : 0xAA) : (intensity ? 0x55 : 0x00);
  return {v, v, v};
}

void Ega::FillPalette(Frame& f) const {
  f.palette.fill(Rgb{});
  const bool mono = IsMonochrome(config_.card);
  // Text modes are excluded, so they get the enhanced colours whatever their height.
  const bool low = !mode_.text() && mode_.height == 200;
  for (int i = 0; i < 64; ++i)
    f.palette[static_cast<std::size_t>(i)] = mono  ? MonochromeLevel(i)
                                             : low ? TwoHundredLineColour(i)
                                                   : EnhancedColour(i);
}

}  // namespace pc
