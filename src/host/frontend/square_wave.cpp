/*
 * A 32-bit phase counter, advanced once per sample, gives the wave's sign; its overflow starts the
 * next period.
 */
#include "host/frontend/square_wave.h"

namespace host {

void SquareWave::Fill(std::int16_t* out, std::size_t count) {
  const int hz = this->hz();
  if (hz <= 0 || hz * 2 > rate_) {
    for (std::size_t i = 0; i < count; ++i) out[i] = 0;
    phase_ = 0;  // the next tone starts on a rising edge
    return;
  }
  // 1000 Hz at 8000 samples a second steps 2^29: eight samples a period.
  const auto step = static_cast<std::uint32_t>((static_cast<std::uint64_t>(hz) << 32) / rate_);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = phase_ < 0x80000000u ? kLevel : static_cast<std::int16_t>(-kLevel);
    phase_ += step;
  }
}

}  // namespace host
