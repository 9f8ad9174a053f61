// Where the current picture row lies on the screen.  The row placement
// sets these for each image; the row writers read rowStartX and rowEndX.
#pragma once

#include <cstdint>

namespace vanto {

struct PictureGeometry {
  // The row covers screen columns rowStartX to rowEndX - 1.  Kept in 32
  // bits so that image positions near the 16-bit limit, doubled, do not
  // wrap round to the left of the screen.
  std::int32_t rowStartX = 0;
  std::int32_t rowEndX = 0;
  // Screen rows of the image's first row and just below its last (both
  // doubled when rows are doubled).
  std::int32_t imageTopRow = 0;
  std::int32_t imageBottomRow = 0;
  // Screen row (before row shrinking) where the next delivered row belongs.
  std::int32_t currentRow = 0;
  // Index of the last pixel of a row in the row buffer; also how far
  // TranslateRow goes.
  std::int32_t lastIndex = -1;
  // 1 to 4: the passes of an interlaced image; 5: not interlaced; 6: after
  // the last pass.
  std::uint8_t pass = 5;

  // Images prepared since PrepareScaling started the picture.
  std::uint16_t imageCount = 0;
};

}  // namespace vanto
