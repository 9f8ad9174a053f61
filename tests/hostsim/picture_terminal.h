// The terminal's side of an on-line picture, scripted: a peer on the
// simulated world reads what the host simulator sends and answers as a
// terminal that receives a GIF stream in B Plus packets does.  It was
// written for these tests from the line format, not from either side's
// code; only the two packet checks are borrowed from the host's codec,
// which its own tests pin to the worked examples.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostsim/bplus/codec.h"
#include "pc/sim/loopback_line.h"
#include "pc/sim/sim_world.h"

namespace hostsim::test {

// The caller's end of the loopback line, used from a peer.
class TerminalEnd {
 public:
  TerminalEnd(pc::SimPeer& peer, pc::LoopbackLine& line) : peer_(peer), line_(line) {}

  // The next byte, or -1 when none came within `timeout`.
  int Read(pc::Nanos timeout) {
    if (!peer_.WaitFor([this] { return line_.Readable(); }, timeout)) return -1;
    return line_.Read();
  }
  // Reads until `text` has come; false after a gap of `gap`.
  bool ReadUntil(std::string_view text, pc::Nanos gap) {
    std::string seen;
    for (;;) {
      const int b = Read(gap);
      if (b < 0) return false;
      seen.push_back(static_cast<char>(b));
      if (seen.size() >= text.size() && seen.compare(seen.size() - text.size(), text.size(), text) == 0)
        return true;
    }
  }
  void Write(std::string_view bytes) {
    for (char c : bytes) line_.Write(static_cast<std::uint8_t>(c));
  }
  // Bytes the host has sent that the terminal has not read.
  std::size_t Waiting() const { return line_.pending_to_machine(); }
  void Sleep(pc::Nanos d) { peer_.Sleep(d); }

 private:
  pc::SimPeer& peer_;
  pc::LoopbackLine& line_;
};

// What the terminal offers in its '+' packet.
struct TerminalOffer {
  std::uint8_t window_receive = 1;
  std::uint8_t block_size = 8;
  std::uint8_t check_method = 1;
};

// What the terminal made of one picture stream.
struct PacketRun {
  bool started = false;       // ESC [ 1 g came
  bool negotiated = false;    // both '+' packets went through
  bool crc = false;           // the agreed check
  std::size_t block = 0;      // the agreed block size
  std::string data;           // the data of the 'N' packets, in order
  bool closed = false;        // 'T' 'C' came after them and was acknowledged
  std::string other_types;    // type letters of packets that were neither
  int bad_packets = 0;        // failed their check
  std::size_t largest = 0;    // the most data one 'N' packet carried
  // XOFF after the first data packet: what arrived in the first 50 ms,
  // and afterwards while the terminal held the line.
  std::size_t after_xoff = 0;
  std::size_t while_held = 0;
};

// `End` is the terminal's end of the line: TerminalEnd on the simulated
// world, or any with the same Read, Write, Waiting and Sleep.
template <typename End>
class BasicPacketTerminal {
 public:
  static constexpr std::uint8_t kEtx = 0x03, kEnq = 0x05, kDle = 0x10, kXon = 0x11,
                                kXoff = 0x13, kNak = 0x15;

  BasicPacketTerminal(End& end, TerminalOffer offer = {}) : end_(end), offer_(offer) {}

  // How long the terminal holds the line with XOFF after the first data
  // packet (0: it does not).
  pc::Nanos hold = 0;

  // From ESC [ 1 g to the acknowledgement of the closing packet, or until
  // the host falls silent for 40 seconds.
  PacketRun Receive() {
    PacketRun run;
    if (!end_.ReadUntil("\x1b[1g", 60 * pc::kSecond)) return run;
    run.started = true;
    return ReceiveAfterStart(run);
  }

  // A file the host sends (its enquiry comes first, then the transfer
  // packet, the file's information and its data): `data` holds the file.
  PacketRun ReceiveFile() {
    PacketRun run;
    run.started = true;
    return ReceiveAfterStart(run);
  }

 private:
  PacketRun ReceiveAfterStart(PacketRun& run) {
    if (!Negotiate(run)) return run;
    run.negotiated = true;
    ReceiveData(run);
    return run;
  }

  struct Unit {
    enum Kind { kPacket, kBadPacket, kEnq, kAck, kNak, kTimeout };
    Unit(Kind k = kTimeout, int s = 0) : kind(k), seq(s) {}
    Kind kind;
    int seq;
    std::string data;
  };

  Unit ReadUnit(pc::Nanos timeout) {
    for (;;) {
      const int b = end_.Read(timeout);
      if (b < 0) return {Unit::kTimeout};
      if (b == kEnq) return {Unit::kEnq};
      if (b == kNak) return {Unit::kNak};
      if (b != kDle) continue;
      const int c = end_.Read(timeout);
      if (c < 0) return {Unit::kTimeout};
      if (c >= '0' && c <= '9') return {Unit::kAck, c - '0'};
      if (c == 'B') return ReadBody();
    }
  }

  // After DLE 'B': the digit, the data to an ETX that did not come quoted,
  // the check.
  Unit ReadBody() {
    const pc::Nanos gap = 10 * pc::kSecond;
    auto next = [&](bool& quoted) {
      quoted = false;
      int b = end_.Read(gap);
      if (b == kDle) {
        b = end_.Read(gap);
        if (b < 0) return b;
        quoted = true;
        return b < 0x60 ? (b & 0x1F) : (b & 0x1F) + 0x80;
      }
      return b;
    };
    Unit u{Unit::kBadPacket};
    bplus::Crc16 crc;
    bplus::Checksum sum;
    auto add = [&](int b) {
      crc.Add(static_cast<std::uint8_t>(b));
      sum.Add(static_cast<std::uint8_t>(b));
    };
    const int digit = end_.Read(gap);
    if (digit < 0) return {Unit::kTimeout};
    add(digit);
    bool quoted = false;
    for (;;) {
      const int b = next(quoted);
      if (b < 0) return {Unit::kTimeout};
      add(b);
      if (b == kEtx && !quoted) break;
      if (u.data.size() > 1100) return u;
      u.data.push_back(static_cast<char>(b));
    }
    bool right = false;
    if (crc_) {
      const int hi = next(quoted), lo = next(quoted);
      if (hi < 0 || lo < 0) return {Unit::kTimeout};
      crc.Add(static_cast<std::uint8_t>(hi));
      crc.Add(static_cast<std::uint8_t>(lo));
      right = crc.value() == 0;
    } else {
      const int check = next(quoted);
      if (check < 0) return {Unit::kTimeout};
      right = check == sum.value();
    }
    if (!right || digit < '0' || digit > '9' || u.data.empty()) return u;
    u.kind = Unit::kPacket;
    u.seq = digit - '0';
    return u;
  }

  void Ack(int seq) {
    last_ = seq;
    const char ack[2] = {static_cast<char>(kDle), static_cast<char>('0' + seq)};
    end_.Write(std::string_view(ack, 2));
  }

  // The enquiry answered as a B Plus terminal does; the host's '+' packet
  // answered with ours (checksum and every control byte quoted, as nothing
  // is agreed yet), until the host acknowledges it.
  bool Negotiate(PacketRun& run) {
    std::string host;
    for (int units = 0; host.empty(); ++units) {
      const Unit u = ReadUnit(40 * pc::kSecond);
      if (u.kind == Unit::kTimeout || units > 200) return false;
      if (u.kind == Unit::kEnq) {
        end_.Write("\x10++\x10" "0");
        last_ = 0;
      } else if (u.kind == Unit::kBadPacket) {
        end_.Write("\x15");
      } else if (u.kind == Unit::kPacket && u.seq == 1 && u.data[0] == '+') {
        host = u.data;
      }
    }
    host.resize(18, '\0');
    last_ = 1;
    auto byte = [&](int i) { return static_cast<std::uint8_t>(host[static_cast<std::size_t>(i)]); };
    const std::uint8_t agreed_block = std::min(byte(3), offer_.block_size);
    run.block = (agreed_block == 0 ? 4 : agreed_block) * 128u;
    const bool crc = std::min<std::uint8_t>(byte(4), offer_.check_method) >= 1;
    run.crc = crc;

    std::string ours = "+";
    for (std::uint8_t b : {std::uint8_t{1}, offer_.window_receive, offer_.block_size,
                           offer_.check_method, std::uint8_t{1}, std::uint8_t{0}})
      ours.push_back(static_cast<char>(b));
    for (std::uint8_t b : bplus::kDefaultQuoteSet) ours.push_back(static_cast<char>(b));
    ours += std::string("\x01\x00\x01", 3);
    bplus::QuoteTable all;
    all.Add(bplus::kFullQuoteSet);
    const std::string framed = bplus::FramePacket(2, ours, false, all);
    end_.Write(framed);
    for (int tries = 0; tries < 30; ++tries) {
      const Unit u = ReadUnit(15 * pc::kSecond);
      if (u.kind == Unit::kAck && u.seq == 2) break;
      if (u.kind == Unit::kEnq) {
        Ack(1);
      } else if (u.kind == Unit::kPacket && u.seq == 3) {
        // Our acknowledgement came and went: the data has begun.
        crc_ = crc;
        pending_ = u;
        break;
      } else if (u.kind != Unit::kAck) {
        end_.Write(framed);
      }
      if (tries == 29) return false;
    }
    crc_ = crc;
    last_ = 2;
    return true;
  }

  void ReceiveData(PacketRun& run) {
    int expected = 3;
    bool first = true;
    for (;;) {
      Unit u;
      if (pending_.kind == Unit::kPacket) {
        u = pending_;
        pending_ = {};
      } else {
        u = ReadUnit(40 * pc::kSecond);
      }
      switch (u.kind) {
        case Unit::kTimeout:
          return;
        case Unit::kEnq:
          Ack(last_);
          break;
        case Unit::kBadPacket:
          ++run.bad_packets;
          end_.Write("\x15");
          break;
        case Unit::kPacket:
          if (u.seq != expected) {
            if (u.seq == last_) Ack(last_);
            break;
          }
          expected = (expected + 1) % 10;
          Ack(u.seq);
          if (u.data[0] == 'N') {
            run.data.append(u.data, 1);
            run.largest = std::max(run.largest, u.data.size() - 1);
          } else if (u.data == "TC") {
            run.closed = true;
            return;
          } else {
            run.other_types.push_back(u.data[0]);
          }
          if (first && hold > 0) Hold(run);
          first = false;
          break;
        default:
          break;
      }
    }
  }

  void Hold(PacketRun& run) {
    const std::size_t before = end_.Waiting();
    end_.Write("\x13");
    end_.Sleep(50 * pc::kMillisecond);
    const std::size_t settled = end_.Waiting();
    run.after_xoff = settled - before;
    end_.Sleep(hold);
    run.while_held = end_.Waiting() - settled;
    end_.Write("\x11");
  }

  End& end_;
  TerminalOffer offer_;
  bool crc_ = false;
  int last_ = 0;
  Unit pending_{};
};

using PacketTerminal = BasicPacketTerminal<TerminalEnd>;

}  // namespace hostsim::test
