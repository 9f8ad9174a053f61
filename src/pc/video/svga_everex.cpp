// Everex: a two-bit bank, bit 0 in bit 7 of sequencer index 08h and bit 1
// the page bit of the miscellaneous output register, inverted (set for
// banks 0 and 1).  Four banks: 256 KB.  Modes through AX=0070h.
#include "pc/video/vga.h"

namespace pc::svga {

namespace {
constexpr std::size_t kMemory = 256 * 1024;
constexpr SvgaMode kModes[] = {{0x14, 640, 400}};

void Windows(const Vga& vga, std::uint32_t& read, std::uint32_t& write) {
  const std::uint32_t bank = ((vga.seq.reg[0x08] >> 7) & 0x01u) | (vga.misc.page_bit() ? 0u : 0x02u);
  read = write = bank << 16;
}
void Reset(Vga& vga, bool) {
  vga.seq.reg[0x08] &= 0x7F;
  vga.misc.value |= 0x20;
}
}  // namespace

const SvgaHooks kEverex{SvgaChipset::kEverex, SvgaModeCall::kEverex, kModes, kMemory, {}, nullptr, nullptr,
                        nullptr, nullptr, nullptr, Windows, Reset};

}  // namespace pc::svga
