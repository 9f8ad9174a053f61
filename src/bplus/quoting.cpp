/*
 * Turns the bits of quote sets into the letters sent after DLE.
 */
#include "bplus/quoting.h"

namespace vanto {

void QuoteTable::AddQuoteSet(const QuoteSet& set) {
  for (int i = 0; i < 8; ++i) {
    // Bytes 0-3 cover 0x00-0x1F, bytes 4-7 cover 0x80-0x9F.
    const int first = (i < 4 ? 0x00 : 0x80) + (i % 4) * 8;
    for (int bit = 0; bit < 8; ++bit) {
      if (!(set[i] & (0x80 >> bit))) continue;
      const int b = first + bit;
      // 0x03 becomes 0x43, 'C', and 0x85 becomes 0x65, 'e'; DecodeQuoted reverses both.
      mask_[b] = static_cast<std::uint8_t>(b < 0x80 ? 0x40 + b : b - 0x20);
    }
  }
}

}  // namespace vanto
