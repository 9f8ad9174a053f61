// One fuzz input through the telnet codec, shared by the libFuzzer target
// and the regression test that replays saved inputs.
//
// Input: byte 0 bit 0 chooses the start (watching, or telnet from the first
// byte); bits 1-7 pick the chunk sizes the peer's bytes arrive in.  The
// rest is what the peer sends.  Checks: the data handed on never has more
// bytes than came in, a codec that stays raw hands on every byte
// unchanged, the answers stay bounded (a negotiation cannot loop), and
// the same input cut into other chunks gives the same data and answers.
// Then two codecs that speak telnet to each other agree on binary and
// carry the input as data both ways, 0xFF and CR NUL included, unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/lines/telnet_codec.h"

namespace telnet_fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Result {
  std::vector<std::uint8_t> data, to_peer;
  bool telnet = false;
};

inline Result Decode(host::TelnetCodec::Start start, const std::uint8_t* wire, std::size_t n,
                     std::size_t chunk) {
  host::TelnetCodec codec(start);
  Result r;
  codec.Begin(r.to_peer);
  for (std::size_t at = 0; at < n; at += chunk) {
    const std::size_t part = std::min(chunk, n - at);
    codec.Receive(wire + at, part, r.data, r.to_peer);
  }
  codec.Finish(r.data);
  r.telnet = codec.speaking_telnet();
  return r;
}

// Moves what each side has to say to the other until both are quiet.
inline void Converse(host::TelnetCodec& a, host::TelnetCodec& b, std::vector<std::uint8_t>& a_out,
                     std::vector<std::uint8_t>& b_out) {
  for (int round = 0; round < 16 && (!a_out.empty() || !b_out.empty()); ++round) {
    std::vector<std::uint8_t> data, a_next, b_next;
    b.Receive(a_out.data(), a_out.size(), data, b_next);
    a.Receive(b_out.data(), b_out.size(), data, a_next);
    Check(data.empty());
    a_out = std::move(a_next);
    b_out = std::move(b_next);
  }
  Check(a_out.empty() && b_out.empty());  // negotiations come to rest
}

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const auto start = (data[0] & 1) ? host::TelnetCodec::Start::kTelnet : host::TelnetCodec::Start::kDetect;
  const std::size_t chunk = (data[0] >> 1) + 1;
  const std::uint8_t* wire = data + 1;
  const std::size_t n = size - 1;

  const Result r = Decode(start, wire, n, chunk);
  Check(r.data.size() <= n);
  Check(r.to_peer.size() <= 3 * n + 12);
  if (!r.telnet) Check(r.data == std::vector<std::uint8_t>(wire, wire + n));
  const Result whole = Decode(start, wire, n, n ? n : 1);
  const Result bytewise = Decode(start, wire, n, 1);
  Check(whole.data == r.data && bytewise.data == r.data);
  Check(whole.to_peer == r.to_peer && bytewise.to_peer == r.to_peer);

  // Two telnet codecs, each the other's peer.
  host::TelnetCodec a(host::TelnetCodec::Start::kTelnet), b(host::TelnetCodec::Start::kTelnet);
  std::vector<std::uint8_t> a_out, b_out;
  a.Begin(a_out);
  b.Begin(b_out);
  Converse(a, b, a_out, b_out);
  Check(a.our_binary() && a.peer_binary() && b.our_binary() && b.peer_binary());
  for (host::TelnetCodec* from : {&a, &b}) {
    host::TelnetCodec* to = from == &a ? &b : &a;
    std::vector<std::uint8_t> line, carried, answers;
    for (std::size_t i = 0; i < n; ++i) from->Send(wire[i], line);
    to->Receive(line.data(), line.size(), carried, answers);
    Check(carried == std::vector<std::uint8_t>(wire, wire + n));
    Check(answers.empty());
  }
}

}  // namespace telnet_fuzz
