// The service's side of telnet, for callers who come with a telnet client.
//
// The host offers to echo and to do without go-aheads, so that a client
// sends each key as it is typed and shows only what the host sends back
// (a password typed stays hidden).  It takes the peer's negotiations and
// subnegotiations out of the input and answers them without ever answering
// an answer: it agrees to BINARY both ways and to SUPPRESS-GO-AHEAD, lets
// nobody but itself echo, and refuses every other option.  IAC is doubled
// in what it sends and un-doubled in what it takes; while a direction is
// not binary, a CR not followed by LF goes out as CR NUL and the NUL of a
// CR NUL that comes in is dropped, so both CR NUL and CR LF end a line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "hostsim/host_io.h"

namespace hostsim {

namespace telnet {
constexpr std::uint8_t kSe = 240, kNop = 241, kDataMark = 242, kBreak = 243, kInterrupt = 244,
                       kAbortOutput = 245, kAreYouThere = 246, kEraseChar = 247,
                       kEraseLine = 248, kGoAhead = 249, kSb = 250, kWill = 251, kWont = 252,
                       kDo = 253, kDont = 254, kIac = 255;
constexpr std::uint8_t kOptBinary = 0, kOptEcho = 1, kOptSuppressGoAhead = 3;
}  // namespace telnet

class TelnetCodec {
 public:
  using Typing = HostIo::Typing;

  // The offers that open the call.
  void Begin(std::string& to_peer);

  // One byte from the peer: a data byte is appended to `data` (nothing when
  // the byte is part of a command), an answer to `to_peer`.
  void Receive(std::uint8_t byte, std::string& data, std::string& to_peer);

  // `data` for the peer, appended to `wire` as it goes on the wire.
  void Send(std::string_view data, std::string& wire) const;

  // Asks the peer for `typing` (see HostIo), unless that is what was asked
  // last.
  void SetTyping(Typing typing, std::string& to_peer);

  // False when the client shows the caller's typing itself: it was asked
  // to, or it refused the host's echo.  The host must then echo nothing.
  bool host_echoes() const {
    return us_[telnet::kOptEcho] == Option::kYes || us_[telnet::kOptEcho] == Option::kWantYes;
  }
  // The peer sends binary (so CR NUL is no line end of its own).
  bool peer_binary() const { return him_[telnet::kOptBinary] == Option::kYes; }
  // The host sends binary (so a CR goes as it is).
  bool our_binary() const { return us_[telnet::kOptBinary] == Option::kYes; }

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  // An option on one side: off, on, or asked for on or off and not yet
  // answered (an answer is never answered).
  enum class Option : std::uint8_t { kNo, kYes, kWantYes, kWantNo };

  void Deliver(std::uint8_t byte, std::string& data);
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& to_peer);
  bool Accepts(bool peer_side, std::uint8_t option) const;
  // Asks for our side of `option` on or off, unless it is so or asked.
  void Ask(std::uint8_t option, bool on, std::string& to_peer);
  static void Command(std::uint8_t verb, std::uint8_t option, std::string& out);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;  // WILL, WONT, DO or DONT waiting for its option
  bool after_cr_ = false;  // the last data byte taken was CR
  Typing typing_ = Typing::kHostEchoes;
  std::array<Option, 256> us_{};   // options the host performs
  std::array<Option, 256> him_{};  // options the peer performs
};

}  // namespace hostsim
