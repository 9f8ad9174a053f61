/*
 * Counts the host's steady clock from the moment of construction, so a change of the host's date
 * cannot turn time back.
 */
#include "pc/clock.h"

#include <chrono>

namespace pc {

namespace {
Nanos SteadyNanos() {
  using namespace std::chrono;
  return static_cast<Nanos>(
      duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

RealClock::RealClock() : origin_(SteadyNanos()) {}

Nanos RealClock::Now() const { return SteadyNanos() - origin_; }

}  // namespace pc
