#include "video/chipsets.h"

#include "pc/machine.h"
#include "video/video_ports.h"

namespace vanto {

namespace {

// Index i := v is one word write of v x 256 + i to the index port.
void SetIndex(pc::Machine& m, std::uint16_t indexPort, std::uint8_t index, std::uint8_t value) {
  m.Out16(indexPort, static_cast<std::uint16_t>(value << 8 | index));
}
std::uint8_t ReadIndex(pc::Machine& m, std::uint16_t indexPort, std::uint8_t index) {
  m.Out8(indexPort, index);
  return m.In8(static_cast<std::uint16_t>(indexPort + 1));
}

// The same bank for reading (bits 0-2) and writing (bits 3-5); bit 6
// selects 64 KB segments.
void TsengBank(pc::Machine& m, std::uint8_t b) {
  m.Out8(port::kTsengBank, static_cast<std::uint8_t>((b & 7) * 9 + 0x40));
}

void ParadiseBank(pc::Machine& m, std::uint8_t b) {
  SetIndex(m, port::kGraphics, 0x0F, 0x05);  // unlock
  SetIndex(m, port::kGraphics, 0x09, static_cast<std::uint8_t>(b * 16));
}

void Video7Bank(pc::Machine& m, std::uint8_t b) {
  const auto v = static_cast<std::uint8_t>(b & 0x0F);
  SetIndex(m, port::kSequencer, 0x06, 0xEA);  // unlock the extensions
  SetIndex(m, port::kSequencer, 0xF9, static_cast<std::uint8_t>(v & 1));
  const std::uint8_t f6 = ReadIndex(m, port::kSequencer, 0xF6);
  SetIndex(m, port::kSequencer, 0xF6, static_cast<std::uint8_t>((f6 & 0xF0) | (v & 0x0C) | ((v & 0x0C) >> 2)));
  const std::uint8_t misc = m.In8(port::kMiscRead);
  m.Out8(port::kMiscWrite, static_cast<std::uint8_t>((misc & 0xDF) | ((v & 2) * 16)));
}

void AtiBank(pc::Machine& m, std::uint8_t b) {
  const std::uint8_t old = ReadIndex(m, port::kAtiExtended, 0xB2);
  SetIndex(m, port::kAtiExtended, 0xB2, static_cast<std::uint8_t>((old & 0xE1) | static_cast<std::uint8_t>(b * 2)));
}

void TridentBank(pc::Machine& m, std::uint8_t b) {
  const std::uint8_t gc6 = ReadIndex(m, port::kGraphics, 0x06);
  SetIndex(m, port::kGraphics, 0x06, static_cast<std::uint8_t>(gc6 | 0x04));
  (void)ReadIndex(m, port::kSequencer, 0x0B);  // the read selects the new register set
  SetIndex(m, port::kSequencer, 0x0E, static_cast<std::uint8_t>(b ^ 2));
}

void ChipsTechBank(pc::Machine& m, std::uint8_t b) {
  m.Out16(port::kChipsTechSetup, 0x001E);
  m.Out16(port::kChipsTechEnable, 0x0050);
  m.Out16(port::kChipsTechSetup, 0x000E);
  SetIndex(m, port::kChipsTechExtended, 0x10, static_cast<std::uint8_t>(b * 4));
}

void EverexBank(pc::Machine& m, std::uint8_t b) {
  const std::uint8_t seq = ReadIndex(m, port::kSequencer, 0x08);
  SetIndex(m, port::kSequencer, 0x08, static_cast<std::uint8_t>((seq & 0x7F) | ((b & 1) * 0x80)));
  const std::uint8_t misc = m.In8(port::kMiscRead);
  m.Out8(port::kMiscWrite, static_cast<std::uint8_t>((misc & 0xDF) | ((b & 2) ? 0x00 : 0x20)));
}

constexpr std::uint16_t kVideo7ModeSet = 0x6F05;
constexpr std::uint16_t kEverexModeSet = 0x0070;

// Modes by band: above 610, 501-610, 411-500, up to 410 lines.  Where a
// family has no 256-colour mode of a band's size on its common card the
// band gets the largest one it has: Tseng Labs (512 KB) and Paradise
// (512 KB) reach 800x600, Chips & Technologies 640x480, Everex (256 KB)
// 640x400; Tseng's smallest mode is 640x350.
constexpr ChipsetDriver kDrivers[] = {
    {Chipset::kTsengLabs, 0, {{0x30, 800, 600}, {0x30, 800, 600}, {0x2E, 640, 480}, {0x2D, 640, 350}}, 8,
     TsengBank, false},
    {Chipset::kParadise, 0, {{0x58, 800, 600}, {0x58, 800, 600}, {0x5F, 640, 480}, {0x5E, 640, 400}}, 8,
     ParadiseBank, false},
    {Chipset::kVideo7, kVideo7ModeSet, {{0x65, 1024, 768}, {0x69, 800, 600}, {0x67, 640, 480}, {0x66, 640, 400}}, 16,
     Video7Bank, false},
    {Chipset::kAtiWonder, 0, {{0x65, 1024, 768}, {0x63, 800, 600}, {0x62, 640, 480}, {0x61, 640, 400}}, 16, AtiBank,
     false},
    {Chipset::kTrident, 0, {{0x5F, 1024, 768}, {0x5E, 800, 600}, {0x5D, 640, 480}, {0x5C, 640, 400}}, 16,
     TridentBank, false},
    {Chipset::kChipsTech, 0, {{0x79, 640, 480}, {0x79, 640, 480}, {0x79, 640, 480}, {0x78, 640, 400}}, 8,
     ChipsTechBank, false},
    {Chipset::kEverex, kEverexModeSet, {{0x14, 640, 400}, {0x14, 640, 400}, {0x14, 640, 400}, {0x14, 640, 400}}, 4,
     EverexBank, true},
};

}  // namespace

std::span<const ChipsetDriver> ChipsetDrivers() { return kDrivers; }

const ChipsetDriver* FindChipset(std::uint8_t number) {
  if (number == static_cast<std::uint8_t>(Chipset::kNone)) return nullptr;
  for (const ChipsetDriver& d : kDrivers)
    if (static_cast<std::uint8_t>(d.number) == number) return &d;
  return nullptr;
}

}  // namespace vanto
