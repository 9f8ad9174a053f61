// Where the screenshot key puts its pictures: vanto-NNNN.png in one folder,
// numbered on from the highest number already there, so that the files
// sort in the order they were taken.  A file is never written over.
#pragma once

#include <string>

#include "host/screenshot/png_file.h"

namespace host {

class ScreenshotFolder {
 public:
  explicit ScreenshotFolder(std::string folder) : folder_(std::move(folder)) {}

  // Writes `image` under the next free name; the path of the file, or
  // empty with the reason in `error`.
  std::string Write(const RgbImage& image, std::string& error);

 private:
  int HighestNumber() const;

  const std::string folder_;
  int last_ = 0;
};

}  // namespace host
