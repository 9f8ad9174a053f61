// Writes GIF87a streams of a given structure with giflib: the screen, an
// optional global colour table, and any number of images, each at its own
// place, with or without a table of its own, interlaced or not.  The
// pictures of the host's library that must have a particular shape are made
// with it, and so are the tests' small fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostsim::pictures {

using Rgb = std::array<std::uint8_t, 3>;

// Colour indexes, row by row from the top.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height
};

struct ImageBlock {
  int left = 0;
  int top = 0;
  IndexedImage image;
  std::optional<std::vector<Rgb>> local_table;  // up to 256 colours
  bool interlaced = false;
};

struct GifLayout {
  int width = 0;
  int height = 0;
  std::optional<std::vector<Rgb>> global_table;  // up to 256 colours
  std::vector<ImageBlock> images;
};

// The whole stream, signature to trailer; empty with `error` set when giflib
// refuses it.
std::string EncodeGif(const GifLayout& layout, std::string& error);

}  // namespace hostsim::pictures
