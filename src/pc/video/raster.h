// When the beam is where: the input status bits and the blink phases, from
// the machine's clock.
#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace pc {

struct RasterTiming {
  Nanos frame = kSecond / 70;  // one refresh
  int lines = 449;             // scan lines a frame, blanking included
  int visible_lines = 400;
  int sync_lines = 2;          // vertical sync, at the end of the blanking

  static RasterTiming Hz70(int visible) { return {kSecond / 70, 449, visible, 2}; }
  static RasterTiming Hz60(int lines, int visible) { return {kSecond / 60, lines, visible, 3}; }
  static RasterTiming Hz50(int visible) { return {kSecond / 50, 370, visible, 16}; }

  Nanos line() const { return frame / static_cast<Nanos>(lines); }
  // The display is blank: beyond the visible part of a line (the last
  // fifth) or of the frame.
  bool Blank(Nanos now) const {
    const Nanos t = now % frame;
    return t >= line() * static_cast<Nanos>(visible_lines) || (t % line()) >= line() * 4 / 5;
  }
  bool VerticalSync(Nanos now) const {
    return now % frame >= line() * static_cast<Nanos>(lines - sync_lines);
  }
  // Text blinks every 16 frames, the cursor every 8.
  bool CursorOn(Nanos now) const { return (now / (frame * 8)) % 2 == 0; }
  bool BlinkOn(Nanos now) const { return (now / (frame * 16)) % 2 == 0; }
  std::uint64_t BlinkSteps(Nanos now) const { return now / (frame * 8); }
};

}  // namespace pc
