// The machine's clock in normal use: the host's steady clock, counted from
// the moment the clock is made.  The host hands it to the machine as it
// hands in the lines; nothing inside the machine reads the host's time.
#pragma once

#include "pc/clock.h"

namespace host {

class RealClock final : public pc::Clock {
 public:
  RealClock();
  pc::Nanos Now() const override;
  // Processor time passes by itself, and the host waits for the next event
  // itself (an idle wait is a poll), so neither moves this clock.
  void Spend(pc::Nanos) override {}
  void SkipTo(pc::Nanos) override {}
  bool simulated() const override { return false; }

 private:
  pc::Nanos origin_;
};

}  // namespace host
