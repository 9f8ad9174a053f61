#include "pc/video/dac_bios.h"

namespace pc {

bool DacBios(vga::Dac& dac, Memory& memory, Registers& r) {
  auto high = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
  auto low = [](std::uint16_t v) { return static_cast<std::uint8_t>(v); };
  switch (low(r.ax)) {
    case 0x10:  // one register: BX, DH red, CH green, CL blue
      dac.Set(r.bx & 0xFF, high(r.dx), high(r.cx), low(r.cx));
      return true;
    case 0x12:  // a block: BX first, CX count, ES:DX three bytes each
      for (int i = 0; i < r.cx; ++i) {
        const std::uint32_t at = Linear(r.es, static_cast<std::uint16_t>(r.dx + 3 * i));
        dac.Set((r.bx + i) & 0xFF, memory.Read8(at), memory.Read8(at + 1), memory.Read8(at + 2));
      }
      return true;
    case 0x15: {  // read one
      const unsigned i = r.bx & 0xFFu;
      r.dx = static_cast<std::uint16_t>((r.dx & 0x00FF) | (dac.rgb[i * 3] << 8));
      r.cx = static_cast<std::uint16_t>((dac.rgb[i * 3 + 1] << 8) | dac.rgb[i * 3 + 2]);
      return true;
    }
    case 0x17:  // read a block into ES:DX
      for (int i = 0; i < r.cx; ++i) {
        const std::uint32_t at = Linear(r.es, static_cast<std::uint16_t>(r.dx + 3 * i));
        for (unsigned c = 0; c < 3; ++c)
          memory.Write8(at + c, dac.rgb[((r.bx + static_cast<unsigned>(i)) & 0xFF) * 3 + c]);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace pc
