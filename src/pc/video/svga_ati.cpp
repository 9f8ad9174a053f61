// ATI VGA Wonder: the extended registers behind the index at 1CEh and the
// data port 1CFh; index B2h holds the bank in bits 1-4.
#include "pc/video/vga.h"

namespace pc::svga {

namespace {
constexpr std::size_t kMemory = 1024 * 1024;
constexpr SvgaMode kModes[] = {{0x61, 640, 400}, {0x62, 640, 480}, {0x63, 800, 600}, {0x65, 1024, 768}};
constexpr PortRange kPorts[] = {{0x1CE, 0x1CF}};

std::uint8_t In(Vga& vga, std::uint16_t port) {
  return port == 0x1CE ? vga.chip.index : vga.chip.reg[vga.chip.index];
}
void Out(Vga& vga, std::uint16_t port, std::uint8_t value) {
  if (port == 0x1CE)
    vga.chip.index = value;
  else
    vga.chip.reg[vga.chip.index] = value;
}
void Windows(const Vga& vga, std::uint32_t& read, std::uint32_t& write) {
  read = write = ((vga.chip.reg[0xB2] >> 1) & 0x0Fu) << 16;
}
void Reset(Vga& vga, bool) { vga.chip.reg[0xB2] &= 0xE1; }
}  // namespace

const SvgaHooks kAti{SvgaChipset::kAti, SvgaModeCall::kSetMode, kModes, kMemory, kPorts, In, Out,
                     nullptr, nullptr, nullptr, Windows, Reset};

}  // namespace pc::svga
