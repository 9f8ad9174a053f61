// The window on SDL's dummy video driver: no display needed, the drawing
// into the window's surface runs as it does on screen (a sanitizer build
// catches a read past the picture).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/frontend/sdl_frontend.h"

namespace host {
namespace {

pc::Frame Graphics(int width, int height, std::uint8_t fill) {
  pc::Frame f;
  f.mode = 0x13;
  f.width = width;
  f.height = height;
  f.pixels.assign(static_cast<std::size_t>(width) * height, fill);
  for (int i = 0; i < 256; ++i) f.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 0, 0};
  return f;
}

TEST(SdlWindow, AModeOfAnotherWidthInTheSameBoxDrawsFromItsOwnRows) {
  // Both fill the same 4:3 box: 640x200 after 320x200 and the other way
  // round, as a picture viewer switches modes between files.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlFrontend window("test", false);
  std::string error;
  ASSERT_TRUE(window.Open(error)) << error;
  for (int width : {640, 320, 640, 320}) window.Present(Graphics(width, 200, static_cast<std::uint8_t>(width / 8)));
  window.Close();
}

}  // namespace
}  // namespace host
