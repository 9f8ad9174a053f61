// Paradise: graphics controller index 0Fh takes 05h to unlock the
// extensions; index 09h then holds the bank in units of 4 KB.  The
// family's common card carried 512 KB.
#include "pc/video/vga.h"

namespace pc::svga {

namespace {
constexpr std::size_t kMemory = 512 * 1024;
constexpr SvgaMode kModes[] = {{0x5E, 640, 400}, {0x5F, 640, 480}, {0x58, 800, 600}};

bool WriteGraphics(Vga& vga, std::uint8_t index, std::uint8_t value) {
  if (index == 0x0F) {
    vga.gc.reg[0x0F] = value;
    vga.chip.unlocked = (value & 0x07) == 0x05;
    return true;
  }
  if (index >= 0x09 && index <= 0x0E) {
    if (vga.chip.unlocked) vga.gc.reg[index] = value;
    return true;
  }
  return false;
}
void Windows(const Vga& vga, std::uint32_t& read, std::uint32_t& write) {
  read = write = static_cast<std::uint32_t>(vga.gc.reg[0x09]) << 12;
}
void Reset(Vga& vga, bool) {
  vga.gc.reg[0x09] = 0;
  vga.gc.reg[0x0F] = 0;
  vga.chip.unlocked = false;
}
}  // namespace

const SvgaHooks kParadise{SvgaChipset::kParadise, SvgaModeCall::kSetMode, kModes, kMemory, {}, nullptr, nullptr,
                          nullptr, nullptr, WriteGraphics, Windows, Reset};

}  // namespace pc::svga
