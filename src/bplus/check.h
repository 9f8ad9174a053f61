// The two packet checks: the 8-bit rotating checksum of plain B and the
// 16-bit CRC (polynomial 0x1021, MSB first, register starting at 0xFFFF).
#pragma once

#include <cstdint>

namespace vanto {

constexpr std::uint16_t CrcStart() { return 0xFFFF; }
std::uint16_t CrcUpdate(std::uint16_t crc, std::uint8_t b);

// One step of the checksum: double with end-around carry, then add with
// end-around carry.
constexpr std::uint8_t ChecksumUpdate(std::uint8_t c, std::uint8_t b) {
  unsigned v = static_cast<unsigned>(c) * 2;
  if (v > 255) v = (v & 255) + 1;
  v += b;
  if (v > 255) v = (v & 255) + 1;
  return static_cast<std::uint8_t>(v);
}

// The check of one packet while it is sent or received.
class PacketCheck {
 public:
  explicit PacketCheck(bool crc = false) { Start(crc); }
  void Start(bool crc) {
    crc_ = crc;
    value_ = crc ? CrcStart() : 0;
  }
  void Add(std::uint8_t b) {
    value_ = crc_ ? CrcUpdate(value_, b) : ChecksumUpdate(static_cast<std::uint8_t>(value_), b);
  }
  bool crc() const { return crc_; }
  // The CRC register, or the checksum in the low byte.
  std::uint16_t value() const { return value_; }

 private:
  bool crc_ = false;
  std::uint16_t value_ = 0;
};

}  // namespace vanto
