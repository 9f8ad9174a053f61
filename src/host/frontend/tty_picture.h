// A graphics screen as a terminal can show it: every character cell holds
// two pixels one above the other (the upper half block, its foreground the
// upper pixel, its background the lower), each the average colour of the
// part of the picture it covers.
#pragma once

#include <vector>

#include "pc/video/frame.h"

namespace host {

struct HalfBlock {
  pc::Rgb top, bottom;
  bool operator==(const HalfBlock&) const = default;
};

// The picture of `frame` shrunk (or stretched) to `columns` x `rows` cells.
void ToHalfBlocks(const pc::Frame& frame, int columns, int rows, std::vector<HalfBlock>& cells);

// The PC colour (0-15) nearest to `c`, for a terminal with 16 colours.
int NearestPcColour(pc::Rgb c);

}  // namespace host
