// The Enhanced Graphics Adapter: the shared core with write-only
// registers, the 64 colours of its palette registers (16 on a 200-line
// mode, two levels on a monochrome display), its BIOS information call and
// no display combination call.
#pragma once

#include "pc/video/vga_core.h"

namespace pc {

class Ega final : public VgaCore {
 public:
  Ega(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock);

  // What the display makes of a 6-bit palette value: rgbRGB on the
  // enhanced colour display at 350 lines, IRGB (bit 4 the intensity) at
  // 200 lines, video (bit 3) and intensity (bit 4) on a monochrome display.
  static Rgb EnhancedColour(int code);
  static Rgb TwoHundredLineColour(int code);
  static Rgb MonochromeLevel(int code);

 protected:
  bool is_vga() const override { return false; }
  const ModeInfo* FindMode(std::uint8_t number) const override;
  std::uint8_t initial_mode() const override { return IsMonochrome(config_.card) ? 7 : 3; }
  void FillPalette(Frame& f) const override;
};

}  // namespace pc
