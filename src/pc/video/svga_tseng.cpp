// Tseng Labs: the segment select register at 3CDh, the read bank in bits
// 0-2 and the write bank in bits 3-5 (bits 6-7 the segment size, 01 for
// 64 KB): eight banks.
#include "pc/video/vga.h"

namespace pc::svga {

namespace {
constexpr SvgaMode kModes[] = {{0x2D, 640, 350}, {0x2E, 640, 480}, {0x30, 800, 600}, {0x37, 1024, 768},
                               {0x38, 1024, 768}};
constexpr PortRange kPorts[] = {{0x3CD, 0x3CD}};

std::uint8_t In(Vga& vga, std::uint16_t) { return vga.chip.value; }
void Out(Vga& vga, std::uint16_t, std::uint8_t value) { vga.chip.value = value; }
void Windows(const Vga& vga, std::uint32_t& read, std::uint32_t& write) {
  read = (vga.chip.value & 0x07u) << 16;
  write = ((vga.chip.value >> 3) & 0x07u) << 16;
}
void Reset(Vga& vga, bool) { vga.chip.value = 0x40; }
}  // namespace

const SvgaHooks kTseng{SvgaChipset::kTseng, SvgaModeCall::kSetMode, kModes, kPorts, In, Out,
                       nullptr, nullptr, nullptr, Windows, Reset};

}  // namespace pc::svga
