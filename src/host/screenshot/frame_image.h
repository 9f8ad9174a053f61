// A frame of the display adapter as an RGB image at its own size.
#pragma once

#include "host/screenshot/png_file.h"
#include "pc/video/frame.h"

namespace host {

inline RgbImage ImageOf(const pc::Frame& frame) {
  RgbImage image;
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<std::size_t>(frame.width) * frame.height)
    return image;
  image.width = frame.width;
  image.height = frame.height;
  image.rgb.reserve(static_cast<std::size_t>(frame.width) * frame.height * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(frame.width) * frame.height; ++i) {
    const pc::Rgb c = frame.palette[frame.pixels[i]];
    image.rgb.push_back(c.r);
    image.rgb.push_back(c.g);
    image.rgb.push_back(c.b);
  }
  return image;
}

}  // namespace host
