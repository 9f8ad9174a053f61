// The host's end of B Plus for the tests of this side, written from the
// protocol rather than from the code under test: the host simulator's
// framing, checks and quoting (its own CRC table, apart from VANTO's) and a
// reader that takes apart whatever VANTO puts on the line.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/bplus/codec.h"
#include "pc/clock.h"
#include "pc/sim/loopback_line.h"
#include "pc/sim/sim_world.h"

namespace vanto::test {

inline constexpr char kEtx = 0x03, kEnq = 0x05, kDle = 0x10, kNak = 0x15;

// The host's checks over the bytes they cover.
std::uint8_t RefChecksum(std::string_view covered);
std::uint16_t RefCrc(std::string_view bytes);

// How the host frames its packets.
struct HostFraming {
  bool crc = false;
  // Bytes the host sends as DLE and a mask letter: ETX, ENQ, DLE, DC1, DC3
  // and NAK.
  hostsim::bplus::QuoteTable quote;
  // The packet as it travels: DLE B digit, data, ETX, check.
  std::string Packet(int seq, std::string_view data) const;
  // The same with the check byte(s) spoiled.
  std::string BadPacket(int seq, std::string_view data) const;
};

// A host '+' packet's data: windowSend and windowReceive, blockSize,
// checkMethod, two option bytes, the quote set, downloadResume,
// uploadResume, fileInfo.
std::string HostParams(std::uint8_t window, std::uint8_t block, std::uint8_t check,
                       std::uint8_t resume,
                       std::array<std::uint8_t, 8> quote = {0x14, 0, 0xD4, 0, 0, 0, 0, 0});

// "DLE digit": acknowledgement of `seq`.
std::string Ack(int seq);

// One unit VANTO sent.
struct Unit {
  enum Kind { kPacket, kAck, kWack, kNak, kEnq, kStray, kIncomplete } kind = kStray;
  int seq = -1;        // packet number or acknowledged digit
  std::string data;    // packet data, unquoted, type letter first
  bool checkOk = false;
  std::string raw;     // the bytes as they came
};

// Takes units apart from a byte source (nothing: the source ran dry).
class UnitReader {
 public:
  using Source = std::function<std::optional<std::uint8_t>()>;
  explicit UnitReader(Source next) : next_(std::move(next)) {}
  std::optional<Unit> Read(bool crc);

 private:
  std::optional<std::uint8_t> Next(Unit& u);
  Source next_;
};

// Every unit in `bytes` (what TakeSent returned).
std::vector<Unit> ParseUnits(std::string_view bytes, bool crc);

// Helpers for a peer body that plays the host on the loopback line.
class HostPeer {
 public:
  HostPeer(pc::SimPeer& peer, pc::LoopbackLine& line) : peer_(peer), line_(line) {}
  void Send(std::string_view bytes) { line_.PeerWrite(bytes); }
  // The next unit within `timeout`, or nothing.
  std::optional<Unit> Next(bool crc = false, pc::Nanos timeout = 120 * pc::kSecond);
  // Skips units until one of `kind` (acks, packets ...) turns up.
  std::optional<Unit> NextOf(Unit::Kind kind, bool crc = false,
                             pc::Nanos timeout = 120 * pc::kSecond);
  // Exactly `n` raw bytes (fewer on time-out).
  std::string ReadBytes(std::size_t n, pc::Nanos timeout = 120 * pc::kSecond);
  bool WaitFor(const std::function<bool()>& ready, pc::Nanos timeout = 600 * pc::kSecond) {
    return peer_.WaitFor(ready, timeout);
  }
  void Sleep(pc::Nanos d) { peer_.Sleep(d); }
  pc::SimPeer& peer() { return peer_; }

 private:
  pc::SimPeer& peer_;
  pc::LoopbackLine& line_;
};

}  // namespace vanto::test
