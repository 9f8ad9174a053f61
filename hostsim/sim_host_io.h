// The host simulator in-process, as a peer on a test's simulated world: it
// reads and writes the far end of a loopback line.
#pragma once

#include <atomic>

#include "hostsim/host_io.h"
#include "pc/sim/loopback_line.h"
#include "pc/sim/sim_world.h"

namespace hostsim {

class SimHostIo final : public HostIo {
 public:
  SimHostIo(pc::SimPeer& peer, pc::LoopbackLine& line) : peer_(peer), line_(line) {}
  int ReadByte(int timeout_ms) override { return Read(timeout_ms, false); }
  int ReadByteOrNotice(int timeout_ms) override { return Read(timeout_ms, true); }
  // Another peer of the same world (another call's session) wakes this one.
  void Notify() override { notice_ = true; }
  void Write(std::string_view bytes) override { line_.PeerWrite(bytes); }
  void Sleep(int ms) override { peer_.Sleep(static_cast<pc::Nanos>(ms) * pc::kMillisecond); }
  std::uint64_t NowMs() override { return peer_.Now() / pc::kMillisecond; }
  bool Connected() override { return !hung_up_ && !CallerDroppedDtr(); }
  void Hangup() override;

 private:
  // The caller's modem hangs up when his terminal lowers DTR; a DTR that
  // was never raised (the terminal has not opened its port yet) is no call
  // ending.
  bool CallerDroppedDtr();
  int Read(int timeout_ms, bool notices);

  pc::SimPeer& peer_;
  pc::LoopbackLine& line_;
  bool hung_up_ = false;
  bool dtr_seen_ = false;
  std::atomic<bool> notice_{false};
};

}  // namespace hostsim
