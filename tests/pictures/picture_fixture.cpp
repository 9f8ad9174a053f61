/*
 * Supplies what a picture test starts from: options for a machine with a given display card, and a
 * one-image GIF layout with a global colour table that PictureRun::Encode can turn into a stream.
 */
#include "picture_fixture.h"

namespace vanto::test {

HarnessOptions WithVideo(pc::VideoCard card, pc::SvgaChipset svga) {
  HarnessOptions options;
  options.machine.video = {card, svga};
  return options;
}

hostsim::pictures::GifLayout Gradient(int width, int height, int colours, bool interlaced) {
  hostsim::pictures::GifLayout layout;
  layout.width = width;
  layout.height = height;
  std::vector<hostsim::pictures::Rgb> table;
  for (int i = 0; i < colours; ++i) {
    // Red climbs while green falls: 4 colours give levels 0, 85, 170 and 255. The max keeps a
    // one-colour table from dividing by zero.
    const auto level = static_cast<std::uint8_t>(i * 255 / std::max(colours - 1, 1));
    table.push_back({level, static_cast<std::uint8_t>(255 - level), static_cast<std::uint8_t>(i * 37)});
  }
  layout.global_table = table;
  hostsim::pictures::ImageBlock block;
  block.image.width = width;
  block.image.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) block.image.pixels.push_back(static_cast<std::uint8_t>((x + y) % colours));
  block.interlaced = interlaced;
  layout.images.push_back(block);
  return layout;
}

}  // namespace vanto::test
