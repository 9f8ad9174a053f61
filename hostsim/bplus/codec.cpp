/*
 * Frames packets for the wire and computes the checks that go with them. FramePacket passes each
 * byte to both checks in its plain form while writing the quoted form, so a check covers what the
 * data means and not how it was sent. The CRC table is built at compile time and only read
 * afterwards.
 */
#include "hostsim/bplus/codec.h"

namespace hostsim::bplus {

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = i << 8;
    // Bits above 15 may pile up, as only bit 15 is tested and the cast drops the rest. For i = 1,
    // r goes from 0x0100 to 0x8000 in seven shifts, and the eighth makes the entry 0x1021.
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1;
    table[i] = static_cast<std::uint16_t>(r);
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

void QuoteTable::Add(const QuoteSet& set) {
  for (int i = 0; i < 64; ++i) {
    if (!(set[i / 8] & (0x80 >> (i % 8)))) continue;
    // Byte 0xD4 at set[2] has bits 16, 17, 19 and 21 set, which mark 0x10, 0x11, 0x13 and 0x15.
    // Bit 32 is the first to mean 0x80.
    const int b = i < 32 ? i : 0x80 + (i - 32);
    marked_[b] = true;
  }
}

// 0x03 becomes 0x43 and 0x83 becomes 0x63. The two ranges of letters do not overlap, so Unmask can
// tell them apart by comparing with 0x60.
std::uint8_t MaskLetter(std::uint8_t b) {
  return static_cast<std::uint8_t>(b < 0x80 ? 0x40 + (b & 0x1F) : 0x60 + (b & 0x1F));
}

std::uint8_t Unmask(std::uint8_t letter) {
  return static_cast<std::uint8_t>(letter < 0x60 ? (letter & 0x1F) : (letter & 0x1F) + 0x80);
}

void Checksum::Add(std::uint8_t b) {
  value_ <<= 1;
  // The carry comes back in at the bottom: from 0xC0, adding 0x90 gives 0x180, then 0x81, then
  // 0x111, then 0x12.
  if (value_ > 255) value_ = (value_ & 255) + 1;
  value_ += b;
  if (value_ > 255) value_ = (value_ & 255) + 1;
}

void Crc16::Add(std::uint8_t b) {
  value_ = static_cast<std::uint16_t>((value_ << 8) ^ kCrcTable[((value_ >> 8) ^ b) & 0xFF]);
}

std::uint16_t CrcOf(std::string_view bytes) {
  Crc16 crc;
  crc.Add(bytes);
  return crc.value();
}

std::string FramePacket(int seq, std::string_view data, bool crc, const QuoteTable& quote) {
  std::string out;
  out.reserve(data.size() + data.size() / 8 + 8);
  auto put_quoted = [&](std::uint8_t b) {
    if (quote.Marked(b)) {
      out.push_back(static_cast<char>(kDle));
      out.push_back(static_cast<char>(MaskLetter(b)));
    } else {
      out.push_back(static_cast<char>(b));
    }
  };
  Crc16 c16;
  Checksum c8;
  auto check = [&](std::uint8_t b) {
    c16.Add(b);
    c8.Add(b);
  };
  // One character holds the number, so seq must lie in 0 to 9.
  const auto digit = static_cast<std::uint8_t>('0' + seq);
  out.push_back(static_cast<char>(kDle));
  out.push_back('B');
  out.push_back(static_cast<char>(digit));
  check(digit);
  for (char ch : data) {
    const auto b = static_cast<std::uint8_t>(ch);
    put_quoted(b);
    check(b);
  }
  out.push_back(static_cast<char>(kEtx));
  // ETX goes out unquoted to end the data, yet it counts in the check.
  check(kEtx);
  if (crc) {
    // Check bytes can take control values too, so they are quoted like data.
    put_quoted(static_cast<std::uint8_t>(c16.value() >> 8));
    put_quoted(static_cast<std::uint8_t>(c16.value() & 0xFF));
  } else {
    put_quoted(c8.value());
  }
  return out;
}

}  // namespace hostsim::bplus
