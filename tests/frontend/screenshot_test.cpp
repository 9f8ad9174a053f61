/*
 * Writes small generated pictures as PNG files into a temporary folder and checks what is then on
 * disk. The first tests call the PNG writer and reader directly; the later ones go through the
 * numbered screenshot folder, whose names depend on the files already there. Each test makes its
 * own folder, so numbering starts from nothing. Failures are checked by their result, false or an
 * empty path, and mostly by the exact error text too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/screenshot/png_file.h"
#include "host/screenshot/screenshot_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a string
    // literal.
    char path[] = "/tmp/vanto-shots-XXXXXX";
    path_ = mkdtemp(path);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The three channels differ, so swapped colours, rows or columns would not compare equal. At
// 320x200 the last pixel (319, 199) is 254, 253, 248: the mask is needed because 319 ^ 199 is 504.
RgbImage Pattern(int width, int height) {
  RgbImage image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      image.rgb.push_back(static_cast<std::uint8_t>(x * 255 / width));
      image.rgb.push_back(static_cast<std::uint8_t>(y * 255 / height));
      image.rgb.push_back(static_cast<std::uint8_t>((x ^ y) & 0xFF));
    }
  return image;
}

TEST(PngFile, WritesWhatReadsBackTheSame) {
  TempFolder folder;
  const RgbImage image = Pattern(320, 200);
  const std::string path = folder.path() + "/p.png";
  std::string error;
  ASSERT_TRUE(WritePngFile(path, image, error)) << error;
  RgbImage back;
  ASSERT_TRUE(ReadPngFile(path, back, error)) << error;
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(back.height, 200);
  EXPECT_TRUE(back.rgb == image.rgb);
}

TEST(PngFile, ReportsWhatItCannotDo) {
  TempFolder folder;
  std::string error;
  EXPECT_FALSE(WritePngFile(folder.path() + "/none/p.png", Pattern(4, 4), error));
  EXPECT_EQ(error, "No such file or directory");
  // A 4x4 picture needs 48 bytes of rgb and this one has none; it is refused with a message of its
  // own, not the system's.
  EXPECT_FALSE(WritePngFile(folder.path() + "/p.png", RgbImage{4, 4, {}}, error));
  EXPECT_EQ(error, "no picture to write");

  // The unnamed stream closes at the end of the statement, so the text is on disk before the read.
  std::ofstream(folder.path() + "/bad.png") << "not a picture";
  RgbImage back;
  EXPECT_FALSE(ReadPngFile(folder.path() + "/bad.png", back, error));
  EXPECT_FALSE(error.empty());
}

TEST(PngFile, TheFileTakesItsNameOnlyWhenItIsWhole) {
  // Written in place, a file cut short (here by a failure, in use by the
  // program ending while it writes) was left empty or half written.
  TempFolder folder;
  const std::string path = folder.path() + "/p.png";
  std::ofstream(path) << "the last one";
  std::string error;
  EXPECT_FALSE(WritePngFile(path, RgbImage{4, 4, {}}, error));
  std::ifstream kept(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the last one");

  ASSERT_TRUE(WritePngFile(path, Pattern(4, 4), error)) << error;
  RgbImage back;
  EXPECT_TRUE(ReadPngFile(path, back, error)) << error;
  // Nothing is left beside it, and it has a new file's permissions.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  // umask can only be read by setting it, so it is put back at once. With a mask of 022 the file
  // must be 0644; the 0600 that mkstemp gives would fail here.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(path).permissions()), 0666 & ~mask);
}

TEST(ScreenshotFolder, NumbersOnFromTheHighestAndNeverOverwrites) {
  TempFolder folder;
  ScreenshotFolder shots(folder.path());
  std::string error;
  EXPECT_EQ(shots.Write(Pattern(8, 8), error), folder.path() + "/vanto-0001.png") << error;
  EXPECT_EQ(shots.Write(Pattern(8, 8), error), folder.path() + "/vanto-0002.png") << error;

  // Files put there meanwhile: on from the highest; other names are not counted.
  std::ofstream(folder.path() + "/vanto-0041.png") << "x";
  // Two digits here and a further suffix below: if either name counted, the next number would be
  // past 99 instead of 42.
  std::ofstream(folder.path() + "/vanto-99.png") << "x";
  std::ofstream(folder.path() + "/vanto-0100.png.txt") << "x";
  EXPECT_EQ(shots.Write(Pattern(8, 8), error), folder.path() + "/vanto-0042.png") << error;

  // A fresh folder object finds the numbers already there.
  ScreenshotFolder again(folder.path());
  EXPECT_EQ(again.Write(Pattern(8, 8), error), folder.path() + "/vanto-0043.png") << error;
  std::ifstream old(folder.path() + "/vanto-0041.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "x");
}

// An error about the folder names the folder, one about the picture names the file it was meant
// for.
TEST(ScreenshotFolder, AFolderThatCannotTakeFilesIsReportedAndLeftClean) {
  TempFolder folder;
  std::string error;
  ScreenshotFolder missing(folder.path() + "/gone");
  EXPECT_EQ(missing.Write(Pattern(8, 8), error), "");
  EXPECT_EQ(error, folder.path() + "/gone: No such file or directory");

  ScreenshotFolder shots(folder.path());
  EXPECT_EQ(shots.Write(RgbImage{8, 8, {}}, error), "");
  EXPECT_EQ(error, folder.path() + "/vanto-0001.png: no picture to write");
  // A leftover file would also use up its number, as the next name follows the highest present.
  EXPECT_FALSE(fs::exists(folder.path() + "/vanto-0001.png"));
}

}  // namespace
}  // namespace host
