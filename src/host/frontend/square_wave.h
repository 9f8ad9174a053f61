// The PC speaker's sound: a square wave at the pitch timer channel 2 is
// programmed for, as samples.  The pitch may change from another thread
// while the sound card's thread takes samples.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace host {

class SquareWave {
 public:
  // A quiet level: the speaker's tones are beeps, not music.
  static constexpr std::int16_t kLevel = 4000;

  explicit SquareWave(int sample_rate) : rate_(sample_rate > 0 ? sample_rate : 1) {}

  // 0 is silence; a pitch the sample rate cannot carry is silent too.
  void set_hz(int hz) { hz_.store(hz, std::memory_order_relaxed); }
  int hz() const { return hz_.load(std::memory_order_relaxed); }

  // The next `count` mono samples.  The wave goes on where the last call
  // left it, so that a tone has no clicks between buffers.
  void Fill(std::int16_t* out, std::size_t count);

 private:
  const int rate_;
  std::atomic<int> hz_{0};
  std::uint32_t phase_ = 0;  // a full period is 2^32
};

}  // namespace host
