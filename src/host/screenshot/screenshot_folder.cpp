/*
 * Picks the next number for a screenshot and writes it to the folder. Each write scans the folder
 * afresh, starts above both the highest number found and the last one this object wrote, and moves
 * on when another file takes the name first. The scan and the naming must agree on the form of a
 * name, or numbers already used would go unseen.
 */
#include "host/screenshot/screenshot_folder.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

constexpr char kPrefix[] = "vanto-";
constexpr char kSuffix[] = ".png";

// The number of a name vanto-NNNN.png (four digits or more); 0 otherwise.
int NumberOf(const char* name) {
  const std::size_t length = std::strlen(name);
  // sizeof counts the closing zero, hence the 1 taken off.
  const std::size_t prefix = sizeof kPrefix - 1;
  const std::size_t suffix = sizeof kSuffix - 1;
  // Four to nine digits, so 14 to 19 characters; nine digits still fit an int.
  if (length < prefix + 4 + suffix || length > prefix + 9 + suffix) return 0;
  if (std::strncmp(name, kPrefix, prefix) != 0 || std::strcmp(name + length - suffix, kSuffix) != 0)
    return 0;
  int n = 0;
  for (std::size_t i = prefix; i < length - suffix; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Pads to four digits: 7 gives vanto-0007.png, 12345 gives vanto-12345.png.
std::string NameOf(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%04d%s", kPrefix, n, kSuffix);
  return name;
}

}  // namespace

int ScreenshotFolder::HighestNumber() const {
  int highest = 0;
  DIR* dir = opendir(folder_.empty() ? "." : folder_.c_str());
  // A folder that cannot be opened counts as empty; writing into it then reports the reason.
  if (!dir) return 0;
  while (const dirent* entry = readdir(dir)) {
    const int n = NumberOf(entry->d_name);
    if (n > highest) highest = n;
  }
  closedir(dir);
  return highest;
}

std::string ScreenshotFolder::Write(const RgbImage& image, std::string& error) {
  const std::string folder = folder_.empty() ? "." : folder_;
  // With last_ at 7 and 5 the highest left in the folder, the next is 8, so a deleted picture's
  // number is not reused.
  int n = std::max(last_, HighestNumber());
  for (int tries = 0; tries < 100; ++tries) {
    ++n;
    // NumberOf reads no more than nine digits.
    if (n > 999'999'999) break;
    const std::string path = folder + "/" + NameOf(n);
    const PngWrite written = WritePngAs(path, image, false, error);
    if (written == PngWrite::kTaken) continue;  // taken meanwhile: the next one
    if (written != PngWrite::kWritten) {
      error = (written == PngWrite::kNotCreated ? folder : path) + ": " + error;
      return "";
    }
    last_ = n;
    return path;
  }
  error = folder + ": no free screenshot number";
  return "";
}

}  // namespace host
