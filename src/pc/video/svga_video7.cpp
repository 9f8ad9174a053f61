// Video 7: sequencer index 06h takes EAh to open the extensions (AEh
// closes them; it reads 1 while open).  In an extended mode the bank is
// bit 0 of index F9h, bit 1 the page bit of the miscellaneous output
// register, and bits 2-3 from index F6h: its bits 2-3 for writing, its
// bits 0-1 for reading.  Modes through AX=6F05h.
#include "pc/video/vga.h"

namespace pc::svga {

namespace {
constexpr std::size_t kMemory = 1024 * 1024;
constexpr SvgaMode kModes[] = {{0x66, 640, 400}, {0x67, 640, 480}, {0x69, 800, 600}, {0x65, 1024, 768}};

bool ReadSequencer(Vga& vga, std::uint8_t index, std::uint8_t& value) {
  if (index == 0x06) {
    value = vga.chip.unlocked ? 0x01 : 0x00;
    return true;
  }
  if (index >= 0x80) {
    value = vga.chip.unlocked ? vga.chip.reg[index] : 0x00;
    return true;
  }
  return false;
}
bool WriteSequencer(Vga& vga, std::uint8_t index, std::uint8_t value) {
  if (index == 0x06) {
    if (value == 0xEA) vga.chip.unlocked = true;
    if (value == 0xAE) vga.chip.unlocked = false;
    return true;
  }
  if (index >= 0x80) {
    if (vga.chip.unlocked) vga.chip.reg[index] = value;
    return true;
  }
  return false;
}
void Windows(const Vga& vga, std::uint32_t& read, std::uint32_t& write) {
  if (!vga.extended_mode()) {
    read = write = 0;
    return;
  }
  const std::uint32_t low = (vga.chip.reg[0xF9] & 0x01u) | (vga.misc.page_bit() ? 0x02u : 0u);
  write = (low | (vga.chip.reg[0xF6] & 0x0Cu)) << 16;
  read = (low | ((vga.chip.reg[0xF6] & 0x03u) << 2)) << 16;
}
void Reset(Vga& vga, bool extended) {
  vga.chip.reg[0xF9] = 0;
  vga.chip.reg[0xF6] = 0;
  vga.chip.unlocked = false;
  if (extended) vga.misc.value &= 0xDF;  // bank 0
}
}  // namespace

const SvgaHooks kVideo7{SvgaChipset::kVideo7, SvgaModeCall::kVideo7, kModes, kMemory, {}, nullptr, nullptr,
                        ReadSequencer, WriteSequencer, nullptr, Windows, Reset};

}  // namespace pc::svga
