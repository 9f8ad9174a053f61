// Time on the machine.  Everything in the machine and the programs asks this
// clock, never the wall clock, so a test can run on simulated time.  The
// real clock is the host's (host/real_clock.h), handed in like the lines.
#pragma once

#include <cstdint>

namespace pc {

using Nanos = std::uint64_t;

constexpr Nanos kMicrosecond = 1000;
constexpr Nanos kMillisecond = 1000 * kMicrosecond;
constexpr Nanos kSecond = 1000 * kMillisecond;

class Clock {
 public:
  virtual ~Clock() = default;

  // Nanoseconds since the machine was switched on.
  virtual Nanos Now() const = 0;

  // The program spent `ns` of processor time.  A real clock lets it pass
  // by itself; a simulated one moves forward.
  virtual void Spend(Nanos ns) = 0;

  // Nothing will happen before `when`: a simulated clock jumps there.  A
  // real clock returns at once (the machine waits in the host instead).
  virtual void SkipTo(Nanos when) = 0;

  virtual bool simulated() const = 0;
};

class SimClock final : public Clock {
 public:
  Nanos Now() const override { return now_; }
  void Spend(Nanos ns) override { now_ += ns; }
  void SkipTo(Nanos when) override {
    if (when > now_) now_ = when;
  }
  bool simulated() const override { return true; }

 private:
  Nanos now_ = 0;
};

}  // namespace pc
