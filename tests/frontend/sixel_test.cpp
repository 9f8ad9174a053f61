#include "host/frontend/sixel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/frontend/key_decoder.h"
#include "host/screenshot/png_file.h"
#include "ansi_screen.h"

namespace host {
namespace {

// A frame of many colours, with runs and single pixels, and a height that
// leaves the last band of six rows short.
pc::Frame Pattern(int width, int height) {
  pc::Frame f;
  f.text = false;
  f.width = width;
  f.height = height;
  for (int i = 0; i < 256; ++i)
    f.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 4 % 256),
                                              static_cast<std::uint8_t>(255 - i),
                                              static_cast<std::uint8_t>((i * 37) % 256)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      f.pixels.push_back(static_cast<std::uint8_t>(x < width / 3 ? 7 : (x * y + x / 5) % 200));
  return f;
}

// A colour as the sixel palette carries it: in whole percent.
std::uint8_t ThroughPercent(std::uint8_t v) {
  const unsigned percent = (v * 100u + 127) / 255;
  return static_cast<std::uint8_t>((percent * 255 + 50) / 100);
}

// Decoded back, by ImageMagick and by the tests' own decoder (which also
// refuses pixels beyond the declared size and undefined colours), the
// image is the frame.
TEST(Sixel, DecodedBackTheImageIsTheFrame) {
  ASSERT_EQ(std::system("command -v convert >/dev/null 2>&1"), 0)
      << "ImageMagick's convert is needed (scripts/deps.sh test installs it)";
  char folder[] = "/tmp/vanto-sixel-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string six = std::string(folder) + "/frame.six";
  const std::string png = std::string(folder) + "/frame.png";
  for (const auto& [w, h] : {std::pair{97, 41}, std::pair{320, 200}, std::pair{1, 1}}) {
    const pc::Frame frame = Pattern(w, h);
    std::string out;
    AppendSixel(frame, out);
    // One DCS string and nothing else.
    testing::AnsiScreen term;
    term.Feed(out);
    EXPECT_EQ(term.faults, 0);
    EXPECT_EQ(term.drawn, 0);
    ASSERT_EQ(term.images.size(), 1u);
    const testing::SixelImage& mine = term.images[0].image;
    EXPECT_EQ(mine.background, 1) << "undrawn pixels stay";
    EXPECT_EQ(mine.aspect_num, mine.aspect_den) << "square pixels";
    ASSERT_EQ(mine.width, w);
    ASSERT_EQ(mine.height, h);
    std::ofstream(six, std::ios::binary) << out;
    ASSERT_EQ(std::system(("convert sixel:" + six + " png:" + png).c_str()), 0);
    RgbImage image;
    std::string error;
    ASSERT_TRUE(ReadPngFile(png, image, error)) << error;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const pc::Rgb c = frame.PixelRgb(x, y);
        const std::uint8_t* got = &image.rgb[static_cast<std::size_t>((y * w + x) * 3)];
        const testing::SixelPixel want{true, ThroughPercent(c.r), ThroughPercent(c.g), ThroughPercent(c.b)};
        wrong += got[0] != want.r || got[1] != want.g || got[2] != want.b;
        wrong += !(mine.At(x, y) == want);
      }
    EXPECT_EQ(wrong, 0) << w << "x" << h;
  }
  std::filesystem::remove_all(folder);
}

TEST(Sixel, TheTerminalsAnswerSaysWhetherItHasThem) {
  struct Case {
    std::string answer;
    bool sixel;
  } cases[] = {
      {"\x1b[?63;1;2;4;6;9;15;16;22;28c", true},  // a VT340-like terminal
      {"\x1b[?62;4c", true},
      {"\x1b[?1;2c", false},                      // a VT100
      {"\x1b[?4c", false},                        // 4 as the class, not a feature
      {"\x1b[?65;1;9c", false},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<std::uint16_t> keys;
    decoder.Feed(c.answer + "x", keys);
    EXPECT_EQ(keys, std::vector<std::uint16_t>{0x2D78}) << "the answer is no key";
    const auto attributes = decoder.TakeDeviceAttributes();
    ASSERT_TRUE(attributes.has_value());
    EXPECT_EQ(AttributesHaveSixel(*attributes), c.sixel) << c.answer;
    EXPECT_FALSE(decoder.TakeDeviceAttributes().has_value());
  }
}

}  // namespace
}  // namespace host
