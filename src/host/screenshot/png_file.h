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
// The file is written under a hidden name beside it and takes its name only
// once it is whole, so a program ended while it writes (its terminal gone)
// leaves the old file or none, never a part of one.
bool WritePngFile(const std::string& path, const RgbImage& image, std::string& error);

enum class PngWrite {
  kWritten,
  kTaken,       // `replace` false and a file is at `path`: left alone
  kNotCreated,  // no file could be made in the folder; the reason in `error`
  kFailed,      // writing or naming it failed; the reason in `error`
};
// The same, and with `replace` false a file already at `path` stays.
PngWrite WritePngAs(const std::string& path, const RgbImage& image, bool replace, std::string& error);

// Reads a PNG file back as 8-bit RGB (for checks).  False with the reason.
bool ReadPngFile(const std::string& path, RgbImage& image, std::string& error);

}  // namespace host
