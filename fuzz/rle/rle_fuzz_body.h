// One fuzz input through the RLE decoder, shared by the libFuzzer target and
// the test that replays saved inputs.
//
// Input layout: byte 0 picks the resolution (bit 0: medium) and, in its
// other bits, after how many pairs Esc is pressed (0: never); byte 1, when
// not 0, the byte at which the capture fails; the rest is the stream.  The
// runs are clipped as the screen takes them (320 x 200) and painted into a
// screen-sized buffer, so a run outside it trips the sanitizers.  Checks:
// every run lies within one 256-pixel row, the decoder ends, it reads no
// byte twice and no byte past a failed read, and Esc gives false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/rle_decoder.h"

namespace rle_fuzz {

namespace rle = vanto::rle;

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const bool highRes = (data[0] & 1) == 0;
  const int escAfter = data[0] >> 1;
  const std::size_t captureFailsAt = data[1];
  const std::uint8_t* stream = data + 2;
  const std::size_t length = size - 2;

  constexpr int kWidth = 320, kHeight = 200;
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(kWidth) * kHeight);
  std::size_t next = 0, captured = 0;
  bool failed = false;
  int pairs = 0;

  const auto read = [&] {
    Check(!failed);  // nothing is read after the source gave up
    if (next >= length) {
      failed = true;
      return rle::RleByte{0, false};
    }
    return rle::RleByte{stream[next++], true};
  };
  const auto capture = [&](std::uint8_t) {
    Check(!failed);
    if (captureFailsAt != 0 && captured >= captureFailsAt) {
      failed = true;
      return false;
    }
    ++captured;
    return true;
  };
  const auto draw = [&](std::int64_t y, int x1, int x2) {
    Check(y >= 0 && x1 >= 0 && x1 <= x2 && x2 <= 255);
    int row = 0;
    if (!rle::ClipRun(y, x1, x2, kWidth, kHeight, row)) return;
    for (int x = x1; x <= x2; ++x) screen.at(static_cast<std::size_t>(row) * kWidth + x) = 15;
  };
  const auto esc = [&] { return escAfter != 0 && pairs++ == escAfter; };

  const bool result = rle::DecodeRle(highRes, read, capture, draw, esc);
  Check(result == !(escAfter != 0 && pairs > escAfter));
  Check(captured <= next);
}

}  // namespace rle_fuzz
