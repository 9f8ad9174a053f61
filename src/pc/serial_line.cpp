/*
 * Times one character: 9600 8N1 is 10 bits, about 1.04 ms; divisor 0 gives 0.
 */
#include "pc/serial_line.h"

namespace pc {

Nanos LineSettings::char_time() const {
  const std::uint32_t bps = bits_per_second();
  if (bps == 0) return 0;
  const int bits = 1 + data_bits + (parity == 'N' ? 0 : 1) + stop_bits;
  return static_cast<Nanos>(bits) * kSecond / bps;
}

}  // namespace pc
