// The program-wide video record: what the display adapter is, which mode
// the current picture uses and how its rows are drawn.
#pragma once

#include <cstdint>

#include "video/chipsets.h"

namespace vanto {

class VideoOutput;

// Adapter classes as the detection reports them.  Only 1, 2, 3, 4, 5, 7 and
// 9 are handled; everything else (a failed detection included) is not.
namespace adapter {
constexpr std::int16_t kCga = 1;
constexpr std::int16_t kMcga = 2;
constexpr std::int16_t kEga = 3;
constexpr std::int16_t kEga64 = 4;
constexpr std::int16_t kEgaMono = 5;
constexpr std::int16_t kIbm8514 = 6;
constexpr std::int16_t kHercMono = 7;
constexpr std::int16_t kAtt400 = 8;
constexpr std::int16_t kVga = 9;
constexpr std::int16_t kPc3270 = 10;
constexpr bool IsEgaFamily(std::int16_t c) { return c == kEga || c == kEga64 || c == kEgaMono; }
}  // namespace adapter

// Largest 256-colour screen the user's card and monitor take.
namespace svga_max {
constexpr std::uint8_t k1024x768 = 1;
constexpr std::uint8_t k800x600 = 2;
constexpr std::uint8_t k640x480 = 3;
constexpr std::uint8_t k640x400 = 4;
constexpr std::uint8_t k320x200 = 5;
}  // namespace svga_max

// Graphics modes the pictures use.  Hercules graphics has no BIOS mode; it
// gets a number outside the byte range so that it never matches one.
namespace bios_mode {
constexpr std::uint16_t kCga4 = 0x05;
constexpr std::uint16_t kCga2 = 0x06;
constexpr std::uint16_t kEga320 = 0x0D;
constexpr std::uint16_t kEga640x200 = 0x0E;
constexpr std::uint16_t kEga640x350 = 0x10;
constexpr std::uint16_t kMcga2 = 0x11;
constexpr std::uint16_t kVga640x480 = 0x12;
constexpr std::uint16_t kVga256 = 0x13;
constexpr std::uint16_t kHerculesGraphics = 0x100;
}  // namespace bios_mode

// Screen rows and single pixels, drawn by the routine of the mode in force.
using RowWriterHook = void (VideoOutput::*)(int y);
using PixelWriterHook = void (VideoOutput::*)(int x, int y, std::uint8_t colour);

struct VideoState {
  // From the detection; the mode choice may lower it for the rest of the run.
  std::int16_t adapterClass = 0;

  // The SVGA chipset the patch block names; null for none.
  const ChipsetDriver* chipset = nullptr;
  // Largest 256-colour screen (svga_max), from the SVGA patch block.
  std::uint8_t maxSvgaMode = svga_max::k320x200;

  // 640x480 in 16 colours may serve tall pictures on an EGA-class adapter.
  bool vga480 = false;

  // The current picture's mode and its geometry.
  std::uint16_t biosMode = 0;
  std::uint16_t screenWidth = 0;
  std::uint16_t screenHeight = 0;
  std::uint16_t colours = 16;
  // Row stride of the planar pixel routine, and the unit of a one-row pan.
  std::uint16_t bytesPerRow = 80;
  // The mode is a chipset's extended 256-colour mode, reached through banks.
  bool svga = false;
  // The 64 KB bank in the window at A000h; 255: none selected yet.
  std::uint8_t currentBank = 255;

  bool graphicsActive = false;
  // Picture row shown at the top of the screen.
  std::uint16_t panRow = 0;

  RowWriterHook rowWriter = nullptr;
  PixelWriterHook pixelWriter = nullptr;

  // Scaling, applied by the row placement.
  bool shrinkRows = false;
  bool shrinkColumns = false;
  bool doubleRows = false;
  bool doubleColumns = false;
  // When false no scaling flag is ever set.
  bool autoSize = false;

  // The Hercules model the screen services found: 0 none, 1 Hercules,
  // 2 Hercules Plus, 3 InColor.
  int herculesModel = 0;

  bool AnyChipset() const { return chipset != nullptr; }
  bool Is(Chipset c) const { return chipset && chipset->number == c; }
  // The chipset of patch block number n; a number without one is none.
  void SetChipset(std::uint8_t n) { chipset = FindChipset(n); }
};

}  // namespace vanto
