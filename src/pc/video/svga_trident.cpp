// Trident: reading sequencer index 0Bh switches to the new register set,
// writing it back to the old one.  In the new set, index 0Eh holds the
// bank in bits 0-3, bit 1 inverted as it is written.
#include "pc/video/vga.h"

namespace pc::svga {

namespace {
constexpr std::size_t kMemory = 1024 * 1024;
constexpr SvgaMode kModes[] = {{0x5C, 640, 400}, {0x5D, 640, 480}, {0x5E, 800, 600}, {0x5F, 1024, 768},
                               {0x62, 1024, 768}};
constexpr std::uint8_t kVersion = 0x04;
constexpr std::uint8_t kOldModeControl = 0x8E;  // where the old set's 0Eh is kept

bool ReadSequencer(Vga& vga, std::uint8_t index, std::uint8_t& value) {
  if (index == 0x0B) {
    vga.chip.unlocked = true;  // the new register set
    value = kVersion;
    return true;
  }
  if (index == 0x0E) {
    value = vga.chip.reg[vga.chip.unlocked ? 0x0E : kOldModeControl];
    return true;
  }
  return false;
}
bool WriteSequencer(Vga& vga, std::uint8_t index, std::uint8_t value) {
  if (index == 0x0B) {
    vga.chip.unlocked = false;
    return true;
  }
  if (index == 0x0E) {
    vga.chip.reg[vga.chip.unlocked ? 0x0E : kOldModeControl] = value;
    return true;
  }
  return false;
}
void Windows(const Vga& vga, std::uint32_t& read, std::uint32_t& write) {
  read = write = ((vga.chip.reg[0x0E] ^ 0x02u) & 0x0Fu) << 16;
}
void Reset(Vga& vga, bool) {
  vga.chip.reg[0x0E] = 0x02;  // bank 0
  vga.chip.unlocked = false;
}
}  // namespace

const SvgaHooks kTrident{SvgaChipset::kTrident, SvgaModeCall::kSetMode, kModes, kMemory, {}, nullptr, nullptr,
                         ReadSequencer, WriteSequencer, nullptr, Windows, Reset};

}  // namespace pc::svga
