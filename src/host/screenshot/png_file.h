// PNG files of what the screen shows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

// An image of 8-bit red, green and blue, row by row from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3
};

// Writes `image` as a PNG to `file` (left open).  False with the reason.
bool WritePng(std::FILE* file, const RgbImage& image, std::string& error);

// Writes `image` to `path`, replacing what is there.  False with the reason.
bool WritePngFile(const std::string& path, const RgbImage& image, std::string& error);

// Reads a PNG file back as 8-bit RGB (for checks).  False with the reason.
bool ReadPngFile(const std::string& path, RgbImage& image, std::string& error);

}  // namespace host
