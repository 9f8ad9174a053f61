#include "hostsim/sim_host_io.h"

namespace hostsim {

int SimHostIo::ReadByte(int timeout_ms) {
  if (hung_up_) return kHangup;
  if (!peer_.WaitFor([this] { return line_.PeerReadable(); },
                     static_cast<pc::Nanos>(timeout_ms) * pc::kMillisecond))
    return kTimeout;
  return line_.PeerRead();
}

void SimHostIo::Hangup() {
  hung_up_ = true;
  line_.SetCarrier(false);
}

}  // namespace hostsim
