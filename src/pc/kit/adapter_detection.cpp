// Finds the adapter the way a detection routine on a PC does: by asking
// the BIOS what it knows and then by looking for the hardware itself.
#include "pc/kit/adapter_detection.h"

#include "pc/machine.h"

namespace pc {

namespace {

constexpr int kCga = 1, kMcga = 2, kEga = 3, kEga64 = 4, kEgaMono = 5, kHercMono = 7, kVga = 9;
constexpr int kNotDetected = -2;

// A CRT controller answers at `port`: its cursor register reads back what
// was written to it.
bool CrtcAt(Machine& m, std::uint16_t port) {
  m.Out8(port, 0x0F);
  const std::uint8_t old = m.In8(port + 1);
  m.Out8(port + 1, 0x5A);
  const bool there = m.In8(port + 1) == 0x5A;
  m.Out8(port + 1, old);
  return there;
}

// Bit 7 of a Hercules card's status port follows vertical sync; an MDA's
// never moves.  A frame takes 20 ms, so two timer ticks are long enough.
bool VerticalSyncMoves(Machine& m) {
  const std::uint8_t first = m.In8(0x3BA) & 0x80;
  const std::uint32_t start = m.TickCount();
  while (m.TickCount() - start < 2)
    if ((m.In8(0x3BA) & 0x80) != first) return true;
  return false;
}

std::uint8_t Low(std::uint16_t v) { return static_cast<std::uint8_t>(v); }
std::uint8_t High(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }

}  // namespace

int HerculesModel(Machine& m) {
  if (!CrtcAt(m, 0x3B4) || !VerticalSyncMoves(m)) return 0;
  // Bits 4-6 of the status port: 000 Hercules, 001 Hercules Plus, 101 InColor.
  switch (m.In8(0x3BA) & 0x70) {
    case 0x10: return 2;
    case 0x50: return 3;
    default: return 1;
  }
}

int DetectAdapterClass(Machine& m) {
  // The display combination call of the VGA and MCGA BIOS.
  Registers r;
  r.ax = 0x1A00;
  m.Interrupt(0x10, r);
  if (Low(r.ax) == 0x1A) {
    switch (Low(r.bx)) {
      case 0x01: return HerculesModel(m) ? kHercMono : kNotDetected;
      case 0x02: return kCga;
      case 0x04: break;  // an EGA: its memory below
      case 0x05: return kEgaMono;
      case 0x07:
      case 0x08: return kVga;
      case 0x0A:
      case 0x0B:
      case 0x0C: return kMcga;
      default: break;
    }
  }
  // The EGA BIOS's information call changes BL; without an EGA it stays.
  r = Registers{};
  r.ax = 0x1200;
  r.bx = 0x0010;
  m.Interrupt(0x10, r);
  if (Low(r.bx) != 0x10) {
    if (High(r.bx) != 0) return kEgaMono;
    return Low(r.bx) == 0 ? kEga64 : kEga;
  }
  // The older cards: a CRT controller at 3D4h is a CGA's; one at 3B4h a
  // monochrome card's, with graphics when it is a Hercules.
  if (CrtcAt(m, 0x3D4)) return kCga;
  if (CrtcAt(m, 0x3B4)) return HerculesModel(m) ? kHercMono : kNotDetected;
  return kNotDetected;
}

}  // namespace pc
