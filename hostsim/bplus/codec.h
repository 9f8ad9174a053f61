// The host's view of the B Plus line format: control bytes, the two packet
// checks, the quote table and the framing of one packet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hostsim::bplus {

constexpr std::uint8_t kEtx = 0x03;
constexpr std::uint8_t kEnq = 0x05;
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;
constexpr std::uint8_t kNak = 0x15;

// Bytes 0x00-0x1F and 0x80-0x9F, one bit each, most significant bit first.
using QuoteSet = std::array<std::uint8_t, 8>;

// ETX, ENQ, DLE, DC1, DC3 and NAK: what every sender quotes.
constexpr QuoteSet kDefaultQuoteSet = {0x14, 0x00, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr QuoteSet kFullQuoteSet = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Which byte values go out as DLE and a mask letter.
class QuoteTable {
 public:
  QuoteTable() { Add(kDefaultQuoteSet); }
  void Clear() { marked_.fill(false); }
  // Marks every byte whose bit is set; marked bytes stay marked.
  void Add(const QuoteSet& set);
  bool Marked(std::uint8_t b) const { return marked_[b]; }

 private:
  std::array<bool, 256> marked_{};
};

// The letter a quoted byte is sent as, and what a received letter stands for.
std::uint8_t MaskLetter(std::uint8_t b);
std::uint8_t Unmask(std::uint8_t letter);

// The 8-bit checksum of plain B: shift left with end-around carry, add with
// end-around carry.
class Checksum {
 public:
  void Add(std::uint8_t b);
  std::uint8_t value() const { return value_; }

 private:
  unsigned value_ = 0;
};

// CRC-16 with polynomial 0x1021, most significant bit first, from 0xFFFF.
class Crc16 {
 public:
  void Add(std::uint8_t b);
  void Add(std::string_view bytes) {
    for (char c : bytes) Add(static_cast<std::uint8_t>(c));
  }
  std::uint16_t value() const { return value_; }

 private:
  std::uint16_t value_ = 0xFFFF;
};

std::uint16_t CrcOf(std::string_view bytes);

// One packet as it goes on the wire: DLE 'B', the sequence digit, the data
// quoted by `quote`, ETX, and the check (CRC high byte first, or checksum).
std::string FramePacket(int seq, std::string_view data, bool crc, const QuoteTable& quote);

}  // namespace hostsim::bplus
