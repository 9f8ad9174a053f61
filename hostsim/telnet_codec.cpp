#include "hostsim/telnet_codec.h"

namespace hostsim {

using namespace telnet;

namespace {

// The answer to a client that asks whether the host is still there.
constexpr std::string_view kHereText = "\r\n[Yes]\r\n";

}  // namespace

void TelnetCodec::Begin(std::string& to_peer) {
  typing_ = Typing::kHostEchoes;
  Ask(kOptEcho, true, to_peer);
  Ask(kOptSuppressGoAhead, true, to_peer);
}

void TelnetCodec::SetTyping(Typing typing, std::string& to_peer) {
  if (typing == typing_) return;
  typing_ = typing;
  // A client edits a line itself only when the host neither echoes nor
  // does without go-aheads.
  const bool host = typing == Typing::kHostEchoes;
  Ask(kOptEcho, host, to_peer);
  Ask(kOptSuppressGoAhead, host, to_peer);
}

void TelnetCodec::Ask(std::uint8_t option, bool on, std::string& to_peer) {
  Option& state = us_[option];
  if (on && (state == Option::kNo || state == Option::kWantNo)) {
    state = Option::kWantYes;
    Command(kWill, option, to_peer);
  } else if (!on && (state == Option::kYes || state == Option::kWantYes)) {
    state = Option::kWantNo;
    Command(kWont, option, to_peer);
  }
}

void TelnetCodec::Receive(std::uint8_t byte, std::string& data, std::string& to_peer) {
  switch (state_) {
    case State::kData:
      if (byte == kIac)
        state_ = State::kIac;
      else
        Deliver(byte, data);
      break;
    case State::kIac:
      state_ = State::kData;
      if (byte == kIac) {
        Deliver(kIac, data);
      } else if (byte >= kWill) {
        verb_ = byte;
        state_ = State::kOption;
      } else if (byte == kSb) {
        state_ = State::kSub;
      } else if (byte == kAreYouThere) {
        to_peer += kHereText;
      } else if (byte == kEraseChar) {
        Deliver('\b', data);  // a client editing a line may send it for a rub-out
      }
      // NOP, data mark, break, interrupt, abort output, erase line, go
      // ahead: nothing the service does anything with.
      break;
    case State::kOption:
      Negotiate(verb_, byte, to_peer);
      state_ = State::kData;
      break;
    case State::kSub:
      // Nothing is agreed that has subnegotiations: skipped to IAC SE.
      if (byte == kIac) state_ = State::kSubIac;
      break;
    case State::kSubIac:
      // IAC SE ends it; IAC IAC is a data byte inside it.
      state_ = byte == kSe ? State::kData : State::kSub;
      break;
  }
}

void TelnetCodec::Deliver(std::uint8_t byte, std::string& data) {
  const bool stuffed_nul = byte == 0 && after_cr_ && !peer_binary();
  after_cr_ = byte == '\r';
  if (!stuffed_nul) data.push_back(static_cast<char>(byte));
}

bool TelnetCodec::Accepts(bool peer_side, std::uint8_t option) const {
  if (option == kOptBinary) return true;
  // A client that echoed the host's output would send it all back.
  if (peer_side) return option == kOptSuppressGoAhead;
  if (option == kOptEcho || option == kOptSuppressGoAhead)
    return typing_ == Typing::kHostEchoes;
  return false;
}

void TelnetCodec::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& to_peer) {
  // WILL and WONT are about the peer's side, DO and DONT about ours.
  const bool peer_side = verb == kWill || verb == kWont;
  const bool enable = verb == kWill || verb == kDo;
  Option& state = peer_side ? him_[option] : us_[option];
  const std::uint8_t yes = peer_side ? kDo : kWill;
  const std::uint8_t no = peer_side ? kDont : kWont;
  switch (state) {
    case Option::kWantYes:
      // The answer to our request; it is not answered.
      state = enable ? Option::kYes : Option::kNo;
      return;
    case Option::kWantNo:
      // Agreed, or (against the rules) refused: it is off either way.
      state = Option::kNo;
      return;
    case Option::kYes:
      if (!enable) {
        state = Option::kNo;
        Command(no, option, to_peer);
      }
      return;
    case Option::kNo:
      if (!enable) return;
      if (Accepts(peer_side, option)) {
        state = Option::kYes;
        Command(yes, option, to_peer);
      } else {
        Command(no, option, to_peer);
      }
      return;
  }
}

void TelnetCodec::Command(std::uint8_t verb, std::uint8_t option, std::string& out) {
  out.push_back(static_cast<char>(kIac));
  out.push_back(static_cast<char>(verb));
  out.push_back(static_cast<char>(option));
}

void TelnetCodec::Send(std::string_view data, std::string& wire) const {
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    wire.push_back(c);
    if (static_cast<std::uint8_t>(c) == kIac) {
      wire.push_back(c);
    } else if (c == '\r' && !our_binary() && (i + 1 == data.size() || data[i + 1] != '\n')) {
      // Outside binary a CR is the start of CR LF or CR NUL.
      wire.push_back('\0');
    }
  }
}

}  // namespace hostsim
