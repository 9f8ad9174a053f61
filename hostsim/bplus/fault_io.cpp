/*
 * Damages the traffic of another HostIo according to a FaultPlan. Each byte read or written first
 * goes through Count, which decides whether the line still carries it, and then through Roll,
 * which decides whether noise hits it. Both directions share one byte counter and one random
 * generator, so a given seed repeats its faults only when the bytes pass in the same order.
 */
#include "hostsim/bplus/fault_io.h"

#include <cstdlib>

namespace hostsim::bplus {

// The plan is changed only once both parts have been read, so a bad text leaves it as it was.
// "7:1/1000" gives seed 7 and rate 0.001.
bool ParseNoise(const std::string& text, FaultPlan& plan) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  char* end = nullptr;
  const std::string seed = text.substr(0, colon);
  const unsigned long long s = std::strtoull(seed.c_str(), &end, 10);
  if (*end != '\0') return false;
  const std::string rate = text.substr(colon + 1);
  double r = 0;
  if (rate.rfind("1/", 0) == 0) {
    const double n = std::strtod(rate.c_str() + 2, &end);
    // Written as a negation so that NaN, which strtod accepts, is refused as well.
    if (*end != '\0' || !(n >= 1)) return false;
    r = 1 / n;
  } else {
    r = std::strtod(rate.c_str(), &end);
    if (rate.empty() || *end != '\0' || !(r >= 0 && r <= 1)) return false;
  }
  plan.noise_seed = s;
  plan.noise_rate = r;
  return true;
}

FaultyHostIo::FaultyHostIo(HostIo& inner, const FaultPlan& plan)
    : inner_(inner), plan_(plan), rng_(plan.noise_seed) {}

// One draw decides whether the byte is hit and a second one picks the kind. Adding or removing a
// draw would change the faults that a known seed produces.
FaultyHostIo::Hit FaultyHostIo::Roll() {
  if (plan_.noise_rate <= 0) return Hit::kNone;
  // 53 random bits as a fraction in [0, 1): the same on every platform.
  const double u = static_cast<double>(rng_() >> 11) * (1.0 / 9007199254740992.0);
  if (u >= plan_.noise_rate) return Hit::kNone;
  switch (rng_() % 3) {
    case 0: ++stats_.flipped; return Hit::kFlip;
    case 1: ++stats_.dropped; return Hit::kDrop;
    default: ++stats_.doubled; return Hit::kDouble;
  }
}

std::uint8_t FaultyHostIo::Flip(std::uint8_t b) {
  return static_cast<std::uint8_t>(b ^ (1u << (rng_() % 8)));
}

FaultyHostIo::Fate FaultyHostIo::Count() {
  if (!inner_.Connected()) return Fate::kDrop;
  // Silence stops the counting too, so a larger drop_after is not reached afterwards.
  if (silent_) return Fate::kSilent;
  ++stats_.bytes;
  // With drop_after at 100, bytes 1 to 100 pass and the 101st brings the line down.
  if (plan_.drop_after && stats_.bytes > plan_.drop_after) return Fate::kDrop;
  if (plan_.silent_after && stats_.bytes > plan_.silent_after) {
    silent_ = true;
    return Fate::kSilent;
  }
  return Fate::kPass;
}

int FaultyHostIo::ReadByte(int timeout_ms) {
  // The second copy skips Count and Roll: it is neither counted again nor hit by more noise.
  if (doubled_) {
    const int b = *doubled_;
    doubled_.reset();
    return b;
  }
  const std::uint64_t deadline = inner_.NowMs() + static_cast<std::uint64_t>(timeout_ms);
  for (;;) {
    const std::uint64_t now = inner_.NowMs();
    // A lost byte sends the loop round again, and only the time left may be waited then. Past the
    // deadline this is 0, which merely polls.
    const int wait = deadline > now ? static_cast<int>(deadline - now) : 0;
    int b = inner_.ReadByte(wait);
    if (b < 0) return b;
    const Fate fate = Count();
    if (fate == Fate::kDrop) {
      inner_.Hangup();
      return kHangup;
    }
    if (fate == Fate::kSilent) {
      // Heard by nobody: the bytes vanish and the wait goes on.
      if (inner_.NowMs() >= deadline) return kTimeout;
      continue;
    }
    switch (Roll()) {
      case Hit::kNone: return b;
      case Hit::kFlip: return Flip(static_cast<std::uint8_t>(b));
      case Hit::kDrop:
        continue;
      case Hit::kDouble:
        doubled_ = static_cast<std::uint8_t>(b);
        return b;
    }
  }
}

void FaultyHostIo::Write(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 4);
  bool drop = false;
  for (char c : bytes) {
    const Fate fate = Count();
    if (fate != Fate::kPass) {
      // Falling silent also ends the write, but it leaves the carrier up.
      drop = fate == Fate::kDrop;
      break;
    }
    switch (Roll()) {
      case Hit::kNone: out.push_back(c); break;
      case Hit::kFlip: out.push_back(static_cast<char>(Flip(static_cast<std::uint8_t>(c)))); break;
      case Hit::kDrop: break;
      case Hit::kDouble: out.push_back(c); out.push_back(c); break;
    }
  }
  if (!out.empty() && inner_.Connected()) inner_.Write(out);
  // What went out before the drop is on the line; nothing after it.
  if (drop && inner_.Connected()) inner_.Hangup();
}

}  // namespace hostsim::bplus
