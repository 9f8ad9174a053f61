// What a GIF picture must leave in video memory, worked out from giflib's
// decoding of the stream, independently of the program's own decoder and
// row placement: every image's rows at their place (interlaced rows in the
// interlace order), later images over earlier ones, each pixel's colour
// index through the value that the mode writes for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gif_test_support.h"
#include "pc/machine.h"
#include "video/video_state.h"

namespace vanto::test {

// A screen of colour indexes: `image` is -1 where no image lies.
struct PlacedPixel {
  int image = -1;
  std::uint8_t index = 0;
};
struct PlacedScreen {
  int width = 0, height = 0;
  std::vector<PlacedPixel> pixels;
  const PlacedPixel& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The images of `decoded` on a width x height screen, unscaled.
PlacedScreen PlaceImages(const giftest::Decoded& decoded, int width, int height);

// The value the program wrote at pixel (x, y), read from the card's memory
// by the layout of the mode in `state`.
std::uint8_t VideoValue(const pc::Machine& machine, const VideoState& state, int x, int y);

// What a mode writes for colour `rgb` of a table of at most 16 colours,
// entry `index`: the index itself in the 16- and 256-colour modes, the
// four levels of CGA mode 05h, and 0 or 15 on the two-level displays (CGA
// mode 06h, the monochrome EGA and Hercules).
std::uint8_t SmallTableValue(const VideoState& state, std::uint8_t index, const giftest::Rgb& rgb);

// The bits of a written value that the mode's memory keeps: one in the
// two-colour modes, two in CGA mode 05h, all of them otherwise.
std::uint8_t MemoryBits(const VideoState& state);

// Compares the whole screen: "" when every placed pixel holds `value` of
// its image and index (as far as the mode's memory keeps it), else the
// first few differences.
std::string CompareScreen(const pc::Machine& machine, const VideoState& state, const PlacedScreen& placed,
                          const std::function<std::uint8_t(int image, std::uint8_t index)>& value);

// The decoding of a stream by giflib.
giftest::Decoded GiflibDecode(const std::string& stream);

}  // namespace vanto::test
