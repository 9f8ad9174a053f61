// The machine's own time on top of the host's.
//
// On the simulated clock every call into the machine already costs its
// quantum, and this clock passes everything through.  On the real clock the
// host's time passes by itself, but a program that waits for a device by
// reading its port over and over (the transmitter, CTS, the retrace) counts
// on each read taking a bus cycle: a loop of 65536 reads lasted 65 ms on a
// PC and lasts 1 ms on the host.  Such reads move this clock on by the bus's
// time (Spend), ahead of the host's; it never goes back and runs with the
// host's again once the host has caught up.
#pragma once

#include "pc/clock.h"

namespace pc {

class BusClock final : public Clock {
 public:
  explicit BusClock(Clock& host) : host_(host), simulated_(host.simulated()) {}

  Nanos Now() const override {
    const Nanos host = host_.Now();
    return host > floor_ ? host : floor_;
  }
  void Spend(Nanos ns) override {
    if (simulated_)
      host_.Spend(ns);
    else
      floor_ = Now() + ns;
  }
  void SkipTo(Nanos when) override { host_.SkipTo(when); }
  bool simulated() const override { return simulated_; }

  // How far this clock is ahead of the host's (0 on the simulated clock).
  Nanos lead() const {
    const Nanos host = host_.Now();
    return floor_ > host ? floor_ - host : 0;
  }
  Clock& host() { return host_; }

 private:
  Clock& host_;
  const bool simulated_;
  Nanos floor_ = 0;  // the time the bus has spent up to
};

}  // namespace pc
