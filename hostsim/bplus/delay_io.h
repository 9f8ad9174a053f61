// A line with a round trip: every byte, either way, reaches the other end
// a fixed time after it was sent, as over a satellite hop or a long chain
// of network links.  Wrapped round the host's HostIo.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "hostsim/host_io.h"

namespace hostsim::bplus {

class DelayedHostIo final : public HostIo {
 public:
  DelayedHostIo(HostIo& inner, int one_way_ms) : inner_(inner), delay_ms_(one_way_ms) {}
  int ReadByte(int timeout_ms) override;
  void Write(std::string_view bytes) override;
  void Sleep(int ms) override;
  std::uint64_t NowMs() override { return inner_.NowMs(); }
  bool Connected() override { return inner_.Connected(); }
  void Hangup() override { inner_.Hangup(); }
  // Lets everything still on its way out arrive.
  void Flush();

 private:
  struct Held {
    std::uint64_t due;
    std::uint8_t byte;
  };
  // Until `until` (or, with `stop_on_input`, until an incoming byte is
  // due): moves outgoing bytes on when they are due and stamps what arrives.
  void Pump(std::uint64_t until, bool stop_on_input);

  HostIo& inner_;
  int delay_ms_;
  std::deque<Held> out_, in_;
  bool hung_up_ = false;
};

}  // namespace hostsim::bplus
