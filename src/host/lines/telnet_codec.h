// The telnet side of a TCP line.  A line that may face either a raw peer or
// a telnet server starts by watching: if the first bytes the peer sends are
// a telnet command (IAC followed by WILL, WONT, DO, DONT or SB) the codec
// speaks telnet from then on; otherwise it stays out of the way for good and
// every byte, 0xFF included, passes unchanged both ways.
//
// Speaking telnet it offers and accepts BINARY in both directions and
// SUPPRESS-GO-AHEAD, lets the peer echo (as a dialled-up host does), refuses
// every other option, skips subnegotiations and
// other commands, un-doubles IAC IAC in what it receives, doubles 0xFF in
// what it sends, and while a direction is not in binary mode sends CR as
// CR NUL and drops the NUL of CR NUL it receives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

namespace telnet {
constexpr std::uint8_t kSe = 240, kNop = 241, kSb = 250, kWill = 251, kWont = 252, kDo = 253,
                       kDont = 254, kIac = 255;
constexpr std::uint8_t kOptBinary = 0, kOptEcho = 1, kOptSuppressGoAhead = 3;
}  // namespace telnet

class TelnetCodec {
 public:
  enum class Start {
    kDetect,  // raw unless the peer opens with a telnet command
    kTelnet,  // telnet from the first byte
  };

  explicit TelnetCodec(Start start);

  // What to send when the connection is made: the offers of a codec that
  // speaks telnet from the start, nothing for one that watches.
  void Begin(std::vector<std::uint8_t>& to_peer);

  // Bytes from the peer: the data among them is appended to `data`, the
  // answers to negotiations to `to_peer`.
  void Receive(const std::uint8_t* wire, std::size_t n, std::vector<std::uint8_t>& data,
               std::vector<std::uint8_t>& to_peer);

  // The peer has closed: a lone IAC held back while watching is data after all.
  void Finish(std::vector<std::uint8_t>& data);

  // One data byte for the peer, appended to `to_peer` as it goes on the wire.
  void Send(std::uint8_t byte, std::vector<std::uint8_t>& to_peer) const;

  bool speaking_telnet() const { return mode_ == Mode::kTelnet; }
  // The peer has agreed to send binary (so CR NUL is not special).
  bool peer_binary() const { return him_[telnet::kOptBinary] == Option::kYes; }
  // We have agreed to send binary.
  bool our_binary() const { return us_[telnet::kOptBinary] == Option::kYes; }

 private:
  enum class Mode { kWatching, kRaw, kTelnet };
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  // Negotiation state of one option on one side: off, on, or asked for and
  // not yet answered (so the answer is not answered again).
  enum class Option : std::uint8_t { kNo, kYes, kAsked };

  void Watch(std::uint8_t byte, std::vector<std::uint8_t>& data,
             std::vector<std::uint8_t>& to_peer);
  void StartTelnet(std::vector<std::uint8_t>& to_peer);
  void Decode(std::uint8_t byte, std::vector<std::uint8_t>& data,
              std::vector<std::uint8_t>& to_peer);
  void DeliverData(std::uint8_t byte, std::vector<std::uint8_t>& data);
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& to_peer);
  static bool Supported(bool peer_side, std::uint8_t option);
  static void Command(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& out);

  Mode mode_;
  State state_ = State::kData;
  bool watched_iac_ = false;  // watching, and the first byte was IAC
  std::uint8_t verb_ = 0;     // WILL/WONT/DO/DONT waiting for its option
  bool after_cr_ = false;     // the last data byte delivered was CR
  std::array<Option, 256> us_{};   // options we perform
  std::array<Option, 256> him_{};  // options the peer performs
};

}  // namespace host
