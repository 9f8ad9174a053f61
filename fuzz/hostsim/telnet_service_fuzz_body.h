// One fuzz input through the service's side of telnet (hostsim's
// TelnetCodec), shared by the libFuzzer target and the regression test that
// replays saved inputs.
//
// Input: byte 0 is how many peer bytes go by between the session's changes
// of typing (0: none); the rest is what a telnet client sends.  Checks: the
// data handed on never has more bytes than came in, the answers stay
// bounded (none answers an answer, so a negotiation cannot loop), and input
// without IAC comes through unchanged but for the NUL of CR NUL.  What the
// service sends comes back unchanged when IAC is un-doubled and the NUL of a
// CR dropped.  Then the service and VANTO's own TCP-line codec, watching
// for telnet as a `tcp:` line does, talk to each other: they come to rest
// after the offers and after each change of typing, agree on binary both
// ways, and carry the input as data in both directions unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/lines/telnet_codec.h"
#include "hostsim/telnet_codec.h"

namespace telnet_service_fuzz {

using Service = hostsim::TelnetCodec;
using Vanto = host::TelnetCodec;

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline void Toggle(Service& service, std::string& to_peer) {
  const bool host = service.host_echoes();
  service.SetTyping(host ? Service::Typing::kCallerEdits : Service::Typing::kHostEchoes, to_peer);
}

// Moves what each side has to say to the other until both are quiet.
inline void Converse(Service& service, Vanto& vanto, std::string& service_out,
                     std::vector<std::uint8_t>& vanto_out) {
  for (int round = 0; round < 16 && (!service_out.empty() || !vanto_out.empty()); ++round) {
    std::vector<std::uint8_t> data, vanto_next;
    std::string service_data, service_next;
    vanto.Receive(reinterpret_cast<const std::uint8_t*>(service_out.data()), service_out.size(),
                  data, vanto_next);
    for (std::uint8_t b : vanto_out) service.Receive(b, service_data, service_next);
    Check(data.empty() && service_data.empty());
    service_out = std::move(service_next);
    vanto_out = std::move(vanto_next);
  }
  Check(service_out.empty() && vanto_out.empty());  // the negotiation comes to rest
}

// Each side's data through the other; nothing is answered on the way.
inline void Carry(Service& service, Vanto& vanto, const std::string& input) {
  std::vector<std::uint8_t> line, carried, answers;
  for (char b : input) vanto.Send(static_cast<std::uint8_t>(b), line);
  std::string data, service_answers;
  for (std::uint8_t b : line) service.Receive(b, data, service_answers);
  Check(data == input && service_answers.empty());
  std::string wire;
  service.Send(input, wire);
  vanto.Receive(reinterpret_cast<const std::uint8_t*>(wire.data()), wire.size(), carried, answers);
  Check(carried == std::vector<std::uint8_t>(input.begin(), input.end()) && answers.empty());
}

inline void RunInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return;
  const std::size_t period = bytes[0];
  const std::string input(reinterpret_cast<const char*>(bytes + 1), size - 1);

  // The service alone, fed the input.
  Service service;
  std::string answers, data;
  service.Begin(answers);
  std::size_t toggles = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (period && i % period == 0) {
      Toggle(service, answers);
      ++toggles;
    }
    service.Receive(static_cast<std::uint8_t>(input[i]), data, answers);
  }
  Check(data.size() <= input.size());
  // Nine for "are you there", three for any other answer, six for the
  // offers and for each change of typing.
  Check(answers.size() <= 9 * input.size() + 6 * (toggles + 1));
  if (input.find('\xff') == std::string::npos) {
    std::string expected;
    for (std::size_t i = 0; i < input.size(); ++i)
      if (!(input[i] == '\0' && i > 0 && input[i - 1] == '\r')) expected += input[i];
    Check(data == expected);
  }
  // What it sends, read back by the rules of the line.
  std::string wire, back;
  service.Send(input, wire);
  for (std::size_t i = 0; i < wire.size(); ++i) {
    back += wire[i];
    if (wire[i] == '\xff') {
      Check(i + 1 < wire.size() && wire[i + 1] == '\xff');
      ++i;
    } else if (wire[i] == '\r' && !service.our_binary() && i + 1 < wire.size() &&
               wire[i + 1] == '\0') {
      ++i;
    } else if (wire[i] == '\r' && !service.our_binary()) {
      Check(i + 1 < wire.size() && wire[i + 1] == '\n');  // never a CR alone
    }
  }
  Check(back == input);

  // The service and VANTO, each the other's peer.
  Service host;
  Vanto vanto(Vanto::Start::kDetect);
  std::string host_out;
  std::vector<std::uint8_t> vanto_out;
  host.Begin(host_out);
  vanto.Begin(vanto_out);
  Converse(host, vanto, host_out, vanto_out);
  Check(vanto.speaking_telnet() && host.host_echoes());
  Check(host.our_binary() && host.peer_binary() && vanto.our_binary() && vanto.peer_binary());
  Carry(host, vanto, input);
  for (std::size_t i = 0; i < (period ? 3u : 0u); ++i) {
    Toggle(host, host_out);
    Converse(host, vanto, host_out, vanto_out);
    Carry(host, vanto, input.substr(0, period * (i + 1)));
  }
}

}  // namespace telnet_service_fuzz
