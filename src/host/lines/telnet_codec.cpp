#include "host/lines/telnet_codec.h"

namespace host {

using namespace telnet;

TelnetCodec::TelnetCodec(Start start)
    : mode_(start == Start::kTelnet ? Mode::kTelnet : Mode::kWatching) {}

void TelnetCodec::Begin(std::vector<std::uint8_t>& to_peer) {
  if (mode_ == Mode::kTelnet) StartTelnet(to_peer);
}

void TelnetCodec::StartTelnet(std::vector<std::uint8_t>& to_peer) {
  mode_ = Mode::kTelnet;
  // Transfers need all eight bits both ways; nobody needs go-aheads.
  for (std::uint8_t option : {kOptBinary, kOptSuppressGoAhead}) {
    us_[option] = Option::kAsked;
    Command(kWill, option, to_peer);
    him_[option] = Option::kAsked;
    Command(kDo, option, to_peer);
  }
}

void TelnetCodec::Receive(const std::uint8_t* wire, std::size_t n,
                          std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& to_peer) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t byte = wire[i];
    switch (mode_) {
      case Mode::kRaw:
        // Raw stays raw: the rest is data as it came.
        data.insert(data.end(), wire + i, wire + n);
        return;
      case Mode::kWatching:
        Watch(byte, data, to_peer);
        break;
      case Mode::kTelnet:
        Decode(byte, data, to_peer);
        break;
    }
  }
}

void TelnetCodec::Watch(std::uint8_t byte, std::vector<std::uint8_t>& data,
                        std::vector<std::uint8_t>& to_peer) {
  if (!watched_iac_) {
    if (byte == kIac) {
      watched_iac_ = true;  // decided by the next byte
    } else {
      mode_ = Mode::kRaw;
      data.push_back(byte);
    }
    return;
  }
  const bool command = byte >= kSb && byte <= kDont;  // SB, WILL, WONT, DO, DONT
  if (!command) {
    mode_ = Mode::kRaw;
    data.push_back(kIac);
    data.push_back(byte);
    return;
  }
  StartTelnet(to_peer);
  state_ = State::kIac;
  Decode(byte, data, to_peer);
}

void TelnetCodec::Finish(std::vector<std::uint8_t>& data) {
  if (mode_ == Mode::kWatching && watched_iac_) data.push_back(kIac);
  watched_iac_ = false;
}

void TelnetCodec::Decode(std::uint8_t byte, std::vector<std::uint8_t>& data,
                         std::vector<std::uint8_t>& to_peer) {
  switch (state_) {
    case State::kData:
      if (byte == kIac)
        state_ = State::kIac;
      else
        DeliverData(byte, data);
      break;
    case State::kIac:
      if (byte == kIac) {
        DeliverData(kIac, data);
        state_ = State::kData;
      } else if (byte >= kWill) {
        verb_ = byte;
        state_ = State::kOption;
      } else if (byte == kSb) {
        state_ = State::kSub;
      } else {
        state_ = State::kData;  // NOP, GA, AYT and the like: nothing to do
      }
      break;
    case State::kOption:
      Negotiate(verb_, byte, to_peer);
      state_ = State::kData;
      break;
    case State::kSub:
      if (byte == kIac) state_ = State::kSubIac;
      break;
    case State::kSubIac:
      // IAC SE ends the subnegotiation; IAC IAC is a data byte inside it.
      state_ = byte == kSe ? State::kData : State::kSub;
      break;
  }
}

void TelnetCodec::DeliverData(std::uint8_t byte, std::vector<std::uint8_t>& data) {
  const bool stuffed_nul = byte == 0 && after_cr_ && !peer_binary();
  after_cr_ = byte == '\r';
  if (!stuffed_nul) data.push_back(byte);
}

bool TelnetCodec::Supported(bool peer_side, std::uint8_t option) {
  if (option == kOptBinary || option == kOptSuppressGoAhead) return true;
  // The host echoing what is typed is how a terminal expects a remote host
  // to behave; echoing the host's output back to it is not.
  return peer_side && option == kOptEcho;
}

void TelnetCodec::Negotiate(std::uint8_t verb, std::uint8_t option,
                            std::vector<std::uint8_t>& to_peer) {
  // The peer's WILL/WONT are about its side, DO/DONT about ours.  An answer
  // is sent only when the state changes, so negotiations cannot loop.
  const bool about_peer = verb == kWill || verb == kWont;
  const bool enable = verb == kWill || verb == kDo;
  Option& state = about_peer ? him_[option] : us_[option];
  const std::uint8_t yes = about_peer ? kDo : kWill;
  const std::uint8_t no = about_peer ? kDont : kWont;
  if (enable) {
    if (!Supported(about_peer, option)) {
      Command(no, option, to_peer);
    } else if (state == Option::kNo) {
      state = Option::kYes;
      Command(yes, option, to_peer);
    } else {
      state = Option::kYes;  // already on, or the answer to our request
    }
  } else {
    if (state == Option::kYes) Command(no, option, to_peer);
    state = Option::kNo;  // a refusal of our request needs no answer
  }
}

void TelnetCodec::Command(std::uint8_t verb, std::uint8_t option,
                          std::vector<std::uint8_t>& out) {
  out.push_back(kIac);
  out.push_back(verb);
  out.push_back(option);
}

void TelnetCodec::Send(std::uint8_t byte, std::vector<std::uint8_t>& to_peer) const {
  to_peer.push_back(byte);
  if (mode_ != Mode::kTelnet) return;
  if (byte == kIac) {
    to_peer.push_back(kIac);
  } else if (byte == '\r' && !our_binary()) {
    // Outside binary mode a CR is followed by LF or NUL, and a server takes
    // whatever follows it as part of the line end: NUL keeps it a CR of its
    // own.  The peer drops the NUL, so CR LF still arrives as CR LF.
    to_peer.push_back(0);
  }
}

}  // namespace host
