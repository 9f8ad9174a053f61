// Chips & Technologies: 46E8h with bit 4 set puts the chip in setup mode,
// where 103h takes the global enable (bit 6 opens the extension registers);
// the extension registers sit behind the index at 3D6h and the data port
// 3D7h, index 10h the bank in units of 16 KB.  The 452 on its common card:
// 512 KB and 256-colour modes up to 640x480.
#include "pc/video/vga.h"

namespace pc::svga {

namespace {
constexpr std::size_t kMemory = 512 * 1024;
constexpr SvgaMode kModes[] = {{0x78, 640, 400}, {0x79, 640, 480}};
constexpr PortRange kPorts[] = {{0x46E8, 0x46E8}, {0x103, 0x103}, {0x3D6, 0x3D7}};
constexpr std::uint8_t kExtensionsOpen = 0x40;

std::uint8_t In(Vga& vga, std::uint16_t port) {
  switch (port) {
    case 0x46E8: return vga.chip.setup;
    case 0x103: return vga.chip.value;
    case 0x3D6: return vga.chip.index;
    default: return (vga.chip.value & kExtensionsOpen) ? vga.chip.reg[vga.chip.index] : 0xFF;
  }
}
void Out(Vga& vga, std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x46E8: vga.chip.setup = value; break;
    case 0x103:
      if (vga.chip.setup & 0x10) vga.chip.value = value;
      break;
    case 0x3D6: vga.chip.index = value; break;
    default:
      if (vga.chip.value & kExtensionsOpen) vga.chip.reg[vga.chip.index] = value;
      break;
  }
}
void Windows(const Vga& vga, std::uint32_t& read, std::uint32_t& write) {
  read = write = static_cast<std::uint32_t>(vga.chip.reg[0x10]) << 14;
}
void Reset(Vga& vga, bool) { vga.chip.reg[0x10] = 0; }
}  // namespace

const SvgaHooks kChipsTech{SvgaChipset::kChipsTech, SvgaModeCall::kSetMode, kModes, kMemory, kPorts, In, Out,
                           nullptr, nullptr, nullptr, Windows, Reset};

}  // namespace pc::svga
