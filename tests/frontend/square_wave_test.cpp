/*
 * Checks the generated samples: a second's rising edges must match the pitch, and filling in
 * pieces must equal one long fill.
 */
#include "host/frontend/square_wave.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// Rising edges in a run of samples.
int RisingEdges(const std::vector<std::int16_t>& s) {
  int edges = 0;
  // Both comparisons are strict, so a step up from 0 is no edge and silence counts 0.
  for (std::size_t i = 1; i < s.size(); ++i) edges += s[i - 1] < 0 && s[i] > 0;
  return edges;
}

TEST(SquareWave, SoundsAtThePitchAndOnlyThen) {
  struct Case {
    int hz;
    // 22050 is half the 44100 sample rate; 30000 lies above that and must be silent.
    int edges_in_a_second;
  } cases[] = {{440, 440}, {1000, 1000}, {18, 18}, {0, 0}, {22050, 22050}, {30000, 0}};
  for (const Case& c : cases) {
    SquareWave wave(44100);
    wave.set_hz(c.hz);
    std::vector<std::int16_t> s(44100 + 1);
    wave.Fill(s.data(), s.size());
    EXPECT_NEAR(RisingEdges(s), c.edges_in_a_second, 1) << c.hz;
    for (const std::int16_t v : s) ASSERT_TRUE(v == 0 || v == SquareWave::kLevel || v == -SquareWave::kLevel);
    if (c.edges_in_a_second == 0) {
      for (const std::int16_t v : s) ASSERT_EQ(v, 0) << c.hz;
    }
  }
}

TEST(SquareWave, GoesOnAcrossBuffersWithoutAJump) {
  SquareWave whole(48000), pieces(48000);
  whole.set_hz(977);
  pieces.set_hz(977);
  std::vector<std::int16_t> a(4800), b(4800);
  whole.Fill(a.data(), a.size());
  // 18 pieces of 256, then 192; a 977 Hz period is about 49.1 samples, so pieces end mid-wave.
  for (std::size_t at = 0; at < b.size(); at += 256) pieces.Fill(b.data() + at, std::min<std::size_t>(256, b.size() - at));
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace host
