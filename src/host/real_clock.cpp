/*
 * Subtracts the steady-clock reading taken at construction from each later one, so time starts
 * near zero and never steps back.
 */
#include "host/real_clock.h"

#include <chrono>

namespace host {

namespace {
pc::Nanos SteadyNanos() {
  using namespace std::chrono;
  return static_cast<pc::Nanos>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

RealClock::RealClock() : origin_(SteadyNanos()) {}

pc::Nanos RealClock::Now() const { return SteadyNanos() - origin_; }

}  // namespace host
