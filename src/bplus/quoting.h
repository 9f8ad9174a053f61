// Which bytes travel as DLE and a mask letter.  A quote set names the 64
// control bytes 0x00-0x1F and 0x80-0x9F, one bit each: byte 0, bit 7 down
// to bit 0, for 0x00 to 0x07, and so on; bytes 4 to 7 for 0x80 to 0x9F.
#pragma once

#include <array>
#include <cstdint>

namespace vanto {

using QuoteSet = std::array<std::uint8_t, 8>;

// ETX, ENQ, DLE, DC1, DC3 and NAK.
inline constexpr QuoteSet DefaultQuoteSet{0x14, 0x00, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr QuoteSet FullQuoteSet{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

class QuoteTable {
 public:
  // Unmarks every byte.
  void Clear() { mask_.fill(0); }
  // Marks every byte whose bit is set; marked bytes stay marked.
  void AddQuoteSet(const QuoteSet& set);
  // 0 when `b` goes as it is, else the letter that follows the DLE.
  std::uint8_t MaskLetter(std::uint8_t b) const { return mask_[b]; }
  bool Marked(std::uint8_t b) const { return mask_[b] != 0; }

 private:
  std::array<std::uint8_t, 256> mask_{};
};

// The byte a received DLE x stands for, whatever the table says.
constexpr std::uint8_t DecodeQuoted(std::uint8_t x) {
  return static_cast<std::uint8_t>(x < 0x60 ? (x & 0x1F) : (x & 0x1F) + 0x80);
}

}  // namespace vanto
