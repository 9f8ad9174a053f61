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

// Where a graphics frame goes in a terminal of `rows` x `columns` cells:
// in the shape of the monitor it was made for (half a cell is about
// square), as large as the terminal allows but not larger than the frame
// itself, centred.
struct CellArea {
  int top = 0;
  int left = 0;
  int rows = 0;
  int columns = 0;
  bool operator==(const CellArea&) const = default;
};
CellArea PictureArea(const pc::Frame& frame, int rows, int columns);

// The picture of `frame` shrunk (or stretched) to `columns` x `rows` cells.
void ToHalfBlocks(const pc::Frame& frame, int columns, int rows, std::vector<HalfBlock>& cells);

// `frame` as an image of `width` x `height` pixels: the picture in the
// shape of its monitor, as large as fits, centred, each pixel the frame's
// pixel nearest its place; black around it.
void FitToPixels(const pc::Frame& frame, int width, int height, pc::Frame& out);

// The PC colour (0-15) nearest to `c`, for a terminal with 16 colours.
int NearestPcColour(pc::Rgb c);

}  // namespace host
