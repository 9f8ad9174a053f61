// The SVGA chipsets the picture code drives: one row each, with its number
// in the SVGA patch block, its extended mode for each band of screen
// heights and its bank selection.  Adding a chipset is a row here.
#pragma once

#include <cstdint>
#include <span>

namespace pc {
class Machine;
}

namespace vanto {

// SVGA chipset numbers as the SVGA patch block stores them.
enum class Chipset : std::uint8_t {
  kNone = 0,
  kTsengLabs = 1,
  kParadise = 2,
  kVideo7 = 3,
  kAtiWonder = 4,
  kTrident = 5,
  kChipsTech = 6,
  kEverex = 7,
};

// The bands of recorded screen heights a chipset's modes are chosen by.
enum ModeBand : int { kAbove610 = 0, k501To610 = 1, k411To500 = 2, kUpTo410 = 3 };
constexpr int kModeBands = 4;
constexpr ModeBand HeightBand(std::uint16_t height) {
  if (height > 610) return kAbove610;
  if (height > 500) return k501To610;
  if (height > 410) return k411To500;
  return kUpTo410;
}

// An extended 256-colour mode and the screen it gives.
struct BandMode {
  std::uint8_t number;
  std::uint16_t width, height;
};

struct ChipsetDriver {
  Chipset number;
  // The int 10h call that sets an extended mode: 0 for AH = 0 with the
  // mode in AL, else this AX with the mode in BL.
  std::uint16_t modeSetAx;
  // The mode for each band of screen heights: one that holds the size the
  // band stands for where the family has one, else the nearest smaller.
  BandMode modes[kModeBands];
  // Video memory of the family's common card, in 64 KB banks; nothing is
  // drawn from the end of it on.
  std::uint8_t banks;
  // Programs the chip so that 64 KB bank `bank` is in the window at A000h.
  void (*selectBank)(pc::Machine& machine, std::uint8_t bank);
  // The bank is selected with interrupts left as they are, not disabled.
  bool bankWithInterrupts;
};

std::span<const ChipsetDriver> ChipsetDrivers();
// The driver of patch block chipset `number`; null for 0 and for any
// number without one.
const ChipsetDriver* FindChipset(std::uint8_t number);

}  // namespace vanto
