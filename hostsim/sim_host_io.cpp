/*
 * Turns the far end of a loopback line into timed reads that give a byte, a notice, a time-out or
 * a hang-up.
 */
#include "hostsim/sim_host_io.h"

namespace hostsim {

bool SimHostIo::CallerDroppedDtr() {
  if (line_.dtr()) dtr_seen_ = true;
  return dtr_seen_ && !line_.dtr();
}

int SimHostIo::Read(int timeout_ms, bool notices) {
  if (notices && notice_.exchange(false)) return kNotice;
  if (hung_up_) return kHangup;
  if (timeout_ms < 0) timeout_ms = 0;
  const bool ready = peer_.WaitFor(
      [this, notices] {
        return line_.PeerReadable() || CallerDroppedDtr() || (notices && notice_);
      },
      static_cast<pc::Nanos>(timeout_ms) * pc::kMillisecond);
  if (!ready) return kTimeout;
  // A notice goes ahead of bytes already waiting; those stay on the line for the next read.
  if (notices && notice_.exchange(false)) return kNotice;
  // What the caller sent before hanging up still arrives.
  if (line_.PeerReadable()) return line_.PeerRead();
  return kHangup;
}

void SimHostIo::Hangup() {
  hung_up_ = true;
  line_.SetCarrier(false);
}

}  // namespace hostsim
