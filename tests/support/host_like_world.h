// A machine on a host's clock, for tests: a host as fast as a real one,
// whose time moves on a little each time it is read and never because the
// machine says it spent some, and a world that lets that time pass when
// the machine waits or rests.  A program that waits for a device by
// reading its port a bounded number of times shows here whether it waits
// as long as it did on a PC, deterministically.
#pragma once

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/sim/loopback_line.h"

namespace pc::test {

class FastHostClock final : public Clock {
 public:
  static constexpr Nanos kReadCost = 20;
  Nanos Now() const override { return now_ += kReadCost; }
  void Spend(Nanos) override {}
  void SkipTo(Nanos) override {}
  bool simulated() const override { return false; }
  void Pass(Nanos ns) { now_ += ns; }
  Nanos peek() const { return now_; }

 private:
  mutable Nanos now_ = 0;
};

// The host's side: waiting lets the host's time pass, and a modem may raise
// CTS at a given host time.
class HostLikeWorld final : public World {
 public:
  HostLikeWorld(FastHostClock& host, LoopbackLine& line) : host_(host), line_(line) {}
  void AtSafePoint(Machine&) override { RaiseCtsWhenDue(); }
  void WaitUntil(Machine& machine, Nanos deadline) override {
    const Nanos now = machine.clock().Now();
    if (deadline > now) host_.Pass(deadline - now);
    RaiseCtsWhenDue();
  }
  void Rest(Machine&, Nanos host_time) override {
    host_.Pass(host_time);
    rested += host_time;
    RaiseCtsWhenDue();
  }
  Nanos rested = 0;
  Nanos cts_at = ~Nanos{0};

 private:
  void RaiseCtsWhenDue() {
    if (host_.peek() >= cts_at) line_.SetCts(true);
  }
  FastHostClock& host_;
  LoopbackLine& line_;
};

}  // namespace pc::test
