// Independent readings of the test pictures: netpbm's cistopbm for RLE
// streams, giflib for GIF files, and the screen as the adapter shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/video/frame.h"

namespace vanto::test {

// A bitmap: true where the picture is drawn.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<bool> bits;
  bool At(int x, int y) const { return bits[static_cast<std::size_t>(y) * width + x]; }
};

// netpbm's rendering of an RLE stream (cistopbm -i: the runs that the
// terminal draws in white are the set bits).  Empty when it fails.
Bitmap CisToBitmap(const std::string& stream);

// What an RLE picture leaves on the screen: the pixels drawn in colour 15
// within the 256 x 192 area.
Bitmap DrawnRle(const pc::Frame& frame);

// A GIF's images as giflib decodes them (the tests' one giflib reader,
// tests/gif), placed as the on-line pictures' screen oracle places them
// (interlaced rows in the interlace order, later images over earlier
// ones): the logical screen of colour indexes, with `background` where no
// image covers it.  That reader keeps 2048 pixels of a row, more than any
// screen the viewer draws on.
struct IndexedScreen {
  int width = 0;
  int height = 0;
  std::vector<int> index;
  int At(int x, int y) const { return index[static_cast<std::size_t>(y) * width + x]; }
};
IndexedScreen GiflibScreen(const std::string& gif, int background = -1);

}  // namespace vanto::test
