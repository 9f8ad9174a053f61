// The conference's other participants: a small cast whose lines arrive
// every few seconds, chosen by a seeded generator so that every run with
// the same seed says the same things at the same moments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

class ConferenceCast {
 public:
  explicit ConferenceCast(std::uint32_t seed) : state_(seed) {}
  static const std::vector<std::string>& Names();
  // Milliseconds until the next line.
  int NextPauseMs();
  // The next line, "<Name> text".
  std::string NextLine();

  static constexpr int kShortestPauseMs = 2000;
  static constexpr int kLongestPauseMs = 7000;

 private:
  std::uint32_t Below(std::uint32_t n);
  std::uint32_t state_;
  std::size_t last_speaker_ = static_cast<std::size_t>(-1);
};

}  // namespace hostsim
