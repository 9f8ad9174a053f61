/*
 * Steps the packet CRC one byte at a time through a table built at compile time.
 */
#include "bplus/check.h"

#include <array>

namespace vanto {

namespace {
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = i << 8;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1;
    table[i] = static_cast<std::uint16_t>(r);
  }
  return table;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();
}  // namespace

std::uint16_t CrcUpdate(std::uint16_t crc, std::uint8_t b) {
  // The register's high byte, mixed with b, picks the entry: 0xFFFF with b = 0x01 uses entry 0xFE.
  return static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFF]);
}

}  // namespace vanto
