// The adapter ports and memory segments the video output programs.
#pragma once

#include <cstdint>

namespace vanto::port {
constexpr std::uint16_t kAttribute = 0x3C0;
// For writing only; the same register is read back through kMiscRead.
constexpr std::uint16_t kMiscWrite = 0x3C2;
// An index port with its data port one above, so a 16-bit write sends the index in the low byte
// and the value in the high byte. kGraphics and kMonoCrtc work alike.
constexpr std::uint16_t kSequencer = 0x3C4;
constexpr std::uint16_t kMiscRead = 0x3CC;
constexpr std::uint16_t kTsengBank = 0x3CD;
constexpr std::uint16_t kGraphics = 0x3CE;
constexpr std::uint16_t kMonoCrtc = 0x3B4;
constexpr std::uint16_t kAtiExtended = 0x1CE;
constexpr std::uint16_t kChipsTechSetup = 0x46E8;
constexpr std::uint16_t kChipsTechEnable = 0x103;
constexpr std::uint16_t kChipsTechExtended = 0x3D6;
}  // namespace vanto::port

namespace vanto::segment {
constexpr std::uint16_t kGraphics = 0xA000;
constexpr std::uint16_t kHercules = 0xB000;
constexpr std::uint16_t kCga = 0xB800;
}  // namespace vanto::segment
