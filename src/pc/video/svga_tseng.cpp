// Tseng Labs: the segment select register at 3CDh, the read bank in bits
// 0-2 and the write bank in bits 3-5 (bits 6-7 the segment size, 01 for
// 64 KB): eight banks, the 512 KB the family's cards carried, and their
// 256-colour modes up to 800x600.
#include "pc/video/vga.h"

namespace pc::svga {

namespace {
constexpr std::size_t kMemory = 512 * 1024;
constexpr SvgaMode kModes[] = {{0x2D, 640, 350}, {0x2E, 640, 480}, {0x30, 800, 600}};
constexpr PortRange kPorts[] = {{0x3CD, 0x3CD}};

std::uint8_t In(Vga& vga, std::uint16_t) { return vga.chip.value; }
void Out(Vga& vga, std::uint16_t, std::uint8_t value) { vga.chip.value = value; }
void Windows(const Vga& vga, std::uint32_t& read, std::uint32_t& write) {
  read = (vga.chip.value & 0x07u) << 16;
  write = ((vga.chip.value >> 3) & 0x07u) << 16;
}
void Reset(Vga& vga, bool) { vga.chip.value = 0x40; }
}  // namespace

const SvgaHooks kTseng{SvgaChipset::kTseng, SvgaModeCall::kSetMode, kModes, kMemory, kPorts, In, Out,
                       nullptr, nullptr, nullptr, Windows, Reset};

}  // namespace pc::svga
