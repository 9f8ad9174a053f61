// Line faults between the host and the caller, as a HostIo wrapped round
// the real one: a noisy line (seeded bit flips, lost and doubled bytes in
// both directions), a carrier that drops after so many bytes, and a host
// that falls silent after so many bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "hostsim/host_io.h"

namespace hostsim::bplus {

struct FaultPlan {
  // Noise: each byte, either way, is hit with probability `noise_rate`; a
  // hit flips one bit, loses the byte or doubles it, one kind in three.
  std::uint64_t noise_seed = 0;
  double noise_rate = 0;
  // Bytes (both directions) after which the carrier drops; 0: never.
  std::uint64_t drop_after = 0;
  // Bytes after which the host neither sends nor hears anything; 0: never.
  std::uint64_t silent_after = 0;

  bool any() const { return noise_rate > 0 || drop_after > 0 || silent_after > 0; }
};

// "SEED:RATE", RATE a probability per byte (0.001) or "1/N".
bool ParseNoise(const std::string& text, FaultPlan& plan);

struct FaultStats {
  std::uint64_t bytes = 0;
  std::uint64_t flipped = 0;
  std::uint64_t dropped = 0;
  std::uint64_t doubled = 0;
};

class FaultyHostIo final : public HostIo {
 public:
  FaultyHostIo(HostIo& inner, const FaultPlan& plan);
  int ReadByte(int timeout_ms) override;
  void Write(std::string_view bytes) override;
  void Sleep(int ms) override { inner_.Sleep(ms); }
  std::uint64_t NowMs() override { return inner_.NowMs(); }
  bool Connected() override { return inner_.Connected(); }
  void Hangup() override { inner_.Hangup(); }

  const FaultStats& stats() const { return stats_; }
  bool silent() const { return silent_; }

 private:
  enum class Hit { kNone, kFlip, kDrop, kDouble };
  Hit Roll();
  std::uint8_t Flip(std::uint8_t b);
  enum class Fate { kPass, kDrop, kSilent };
  // Counts one byte on the line: whether it passes, the carrier drops
  // before it, or the host has fallen silent.
  Fate Count();

  HostIo& inner_;
  FaultPlan plan_;
  std::mt19937_64 rng_;
  std::optional<std::uint8_t> doubled_;  // a received byte to hand out again
  FaultStats stats_;
  bool silent_ = false;
};

}  // namespace hostsim::bplus
