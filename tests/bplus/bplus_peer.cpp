/*
 * Plays the host's side of the B Plus protocol for the tests: it builds packets, acknowledgements
 * and parameter blocks, and splits what the program sends into units. UnitReader does the
 * splitting for both ParseUnits, which works on captured bytes, and HostPeer, which waits for them
 * on the line; the two differ only in the byte source they hand it. Framing and check values come
 * from hostsim::bplus.
 */
#include "bplus_peer.h"

namespace vanto::test {

std::uint8_t RefChecksum(std::string_view covered) {
  hostsim::bplus::Checksum sum;
  for (unsigned char b : covered) sum.Add(b);
  return sum.value();
}

std::uint16_t RefCrc(std::string_view bytes) { return hostsim::bplus::CrcOf(bytes); }

std::string HostFraming::Packet(int seq, std::string_view data) const {
  return hostsim::bplus::FramePacket(seq, data, crc, quote);
}

std::string HostFraming::BadPacket(int seq, std::string_view data) const {
  std::string good = Packet(seq, data);
  // Spoil the last check byte; keep it clear of the control bytes.
  char& last = good.back();
  // Choosing y when the byte is already x guarantees a change, while the packet keeps its length.
  last = static_cast<char>(last == 'x' ? 'y' : 'x');
  return good;
}

// Builds 18 bytes: the type letter, six values, the eight quote bytes and three more values. The
// window is sent twice, and resume comes after the quote set.
std::string HostParams(std::uint8_t window, std::uint8_t block, std::uint8_t check,
                       std::uint8_t resume, std::array<std::uint8_t, 8> quote) {
  std::string d = "+";
  for (std::uint8_t v : {window, window, block, check, std::uint8_t{1}, std::uint8_t{0}})
    d.push_back(static_cast<char>(v));
  for (std::uint8_t v : quote) d.push_back(static_cast<char>(v));
  for (std::uint8_t v : {resume, std::uint8_t{0}, std::uint8_t{1}}) d.push_back(static_cast<char>(v));
  return d;
}

// Holds for seq 0 to 9, one digit: Ack(3) is DLE followed by the character 3.
std::string Ack(int seq) { return std::string{kDle, static_cast<char>('0' + seq)}; }

std::optional<std::uint8_t> UnitReader::Next(Unit& u) {
  auto b = next_();
  if (b) u.raw.push_back(static_cast<char>(*b));
  return b;
}

// Gives no unit only when the source has nothing at all; once a byte has come, running dry yields
// kIncomplete with the bytes so far in raw.
std::optional<Unit> UnitReader::Read(bool crc) {
  Unit u;
  auto b = Next(u);
  if (!b) return std::nullopt;
  if (*b == kNak) return u.kind = Unit::kNak, u;
  if (*b == kEnq) return u.kind = Unit::kEnq, u;
  if (*b != kDle) return u.kind = Unit::kStray, u;
  auto x = Next(u);
  u.kind = Unit::kIncomplete;
  if (!x) return u;
  if (*x >= '0' && *x <= '9') {
    u.kind = Unit::kAck;
    u.seq = *x - '0';
    return u;
  }
  if (*x == ';') return u.kind = Unit::kWack, u;
  if (*x != 'B') return u.kind = Unit::kStray, u;
  auto digit = Next(u);
  if (!digit) return u;
  u.seq = *digit - '0';
  // Data up to an ETX that came unquoted; any DLE x is decoded.
  for (;;) {
    auto c = Next(u);
    if (!c) return u;
    // Tested before any decoding, so a quoted ETX counts as data and does not end the packet.
    if (*c == kEtx) break;
    if (*c == kDle) {
      auto m = Next(u);
      if (!m) return u;
      c = hostsim::bplus::Unmask(*m);
    }
    u.data.push_back(static_cast<char>(*c));
  }
  auto checkByte = [&]() -> std::optional<std::uint8_t> {
    auto c = Next(u);
    if (c && *c == kDle) {
      auto m = Next(u);
      if (!m) return std::nullopt;
      return hostsim::bplus::Unmask(*m);
    }
    return c;
  };
  // The check covers the sequence digit, the decoded data and the ETX, but not the leading DLE B
  // or the quoting.
  const std::string covered = std::string(1, static_cast<char>(*digit)) + u.data + kEtx;
  if (crc) {
    auto hi = checkByte();
    auto lo = hi ? checkByte() : std::nullopt;
    if (!lo) return u;
    // High byte first: 12h then 34h is compared as 1234h.
    u.checkOk = ((*hi << 8) | *lo) == RefCrc(covered);
  } else {
    auto c = checkByte();
    if (!c) return u;
    u.checkOk = *c == RefChecksum(covered);
  }
  // A failed check still makes a packet; callers must look at checkOk.
  u.kind = Unit::kPacket;
  return u;
}

// Each Read takes at least one byte, so the loop ends; a cut-off last unit is returned as
// kIncomplete.
std::vector<Unit> ParseUnits(std::string_view bytes, bool crc) {
  std::size_t i = 0;
  UnitReader reader([&]() -> std::optional<std::uint8_t> {
    if (i >= bytes.size()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes[i++]);
  });
  std::vector<Unit> units;
  while (auto u = reader.Read(crc)) units.push_back(*u);
  return units;
}

// The timeout applies to each byte, so a whole unit may take longer.
std::optional<Unit> HostPeer::Next(bool crc, pc::Nanos timeout) {
  UnitReader reader([&]() -> std::optional<std::uint8_t> {
    if (!peer_.WaitFor([&] { return line_.PeerReadable(); }, timeout)) return std::nullopt;
    return line_.PeerRead();
  });
  return reader.Read(crc);
}

std::string HostPeer::ReadBytes(std::size_t n, pc::Nanos timeout) {
  std::string out;
  while (out.size() < n && peer_.WaitFor([&] { return line_.PeerReadable(); }, timeout))
    out.push_back(static_cast<char>(line_.PeerRead()));
  return out;
}

// Units of other kinds are read and dropped, and each new wait gets only the time left until the
// deadline.
std::optional<Unit> HostPeer::NextOf(Unit::Kind kind, bool crc, pc::Nanos timeout) {
  const pc::Nanos until = peer_.Now() + timeout;
  while (peer_.Now() < until) {
    auto u = Next(crc, until - peer_.Now());
    if (!u) return std::nullopt;
    if (u->kind == kind) return u;
  }
  return std::nullopt;
}

}  // namespace vanto::test
