// The RLE run decoder as plain logic: bytes in, runs out.
#include "image/rle_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vanto::test {
namespace {

using Span = std::tuple<long long, int, int>;  // row, first column, last column

struct Decoded {
  std::vector<Span> runs;
  std::string captured;
  bool result = false;
};

// Runs the decoder over `stream`; the source fails once it is exhausted,
// the capture fails from byte number `captureFailsAt` on (counted from 0).
Decoded Decode(const std::string& stream, bool highRes, std::size_t captureFailsAt = std::string::npos,
               int escAfterPairs = -1) {
  Decoded d;
  std::size_t next = 0;
  int pairs = 0;
  const auto read = [&] {
    if (next >= stream.size()) return rle::RleByte{0, false};
    return rle::RleByte{static_cast<std::uint8_t>(stream[next++]), true};
  };
  const auto capture = [&](std::uint8_t b) {
    if (d.captured.size() >= captureFailsAt) return false;
    d.captured += static_cast<char>(b);
    return true;
  };
  const auto draw = [&](std::int64_t y, int x1, int x2) { d.runs.emplace_back(y, x1, x2); };
  // Counts the calls from 0 and answers true on one of them. The decoder asks before each pair, so
  // 1 lets one pair through; the default of -1 matches no call.
  const auto esc = [&] { return pairs++ == escAfterPairs; };
  d.result = rle::DecodeRle(highRes, read, capture, draw, esc);
  return d;
}

// Takes integers so that bytes above 127 can be written as numbers; Decode casts them back to
// unsigned.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// A byte less 32 is a run length, background and foreground by turns: '#' (35) skips 3 columns and
// '%' (37) draws 5, columns 3 to 7. Medium resolution doubles both directions: three '~' of 94
// make 564 columns, which is two wraps of two rows and 52 over, and '!' draws two columns on rows
// 4 and 5.
TEST(RleDecoder, RunsOfEveryKindInBothResolutions) {
  struct Case {
    const char* what;
    std::string stream;
    bool highRes;
    std::vector<Span> runs;
  };
  const Case cases[] = {
      {"a pair after the picture start", "\x1bGH#%\x07", true, {{0, 3, 7}}},
      {"ESC G N inside a pair", "#\x1bGN%\x07", true, {{0, 3, 7}}},
      {"a foreground run of 0 draws nothing", "# #!\x07", true, {{0, 6, 6}}},
      {"background past column 255 steps one row", "~ ~ ~!\x07", true, {{1, 26, 26}}},
      {"the same stream in medium resolution", "~ ~ ~!\x07", false, {{4, 52, 53}, {5, 52, 53}}},
      {"a background byte below 32 runs 224 and more", Bytes({0x10, '!', 7}), true, {{0, 240, 240}}},
      {"a foreground run crossing column 255", Bytes({255, 'R', 7}), true, {{0, 223, 255}, {1, 0, 16}}},
      {"the same crossing in medium resolution",
       Bytes({'p', 'R', 7}),
       false,
       {{0, 160, 255}, {1, 160, 255}, {2, 0, 3}, {3, 0, 3}}},
      {"a foreground byte below 32 ends the picture", "#%#\x01#%\x07", true, {{0, 3, 7}}},
      {"BEL in the foreground position ends it", "#%#\x07#%", true, {{0, 3, 7}}},
      {"the end of the file ends it", "#%#", true, {{0, 3, 7}}},
      {"an ESC at the end of the file", "#%\x1bG", true, {{0, 3, 7}}},
  };
  for (const Case& c : cases) {
    const Decoded d = Decode(c.stream, c.highRes);
    EXPECT_EQ(d.runs, c.runs) << c.what;
    EXPECT_TRUE(d.result) << c.what;
  }
}

TEST(RleDecoder, CapturesTheCurrentBytesWithoutTheEscapes) {
  // The literal is split because the first letter of "after" would otherwise be read as part of
  // the hex escape. BEL is captured too, but nothing behind it.
  const Decoded d = Decode("\x1bGH#%\x1bGN&'\x07" "after", true);
  EXPECT_EQ(d.captured, "#%&'\x07");
  EXPECT_EQ(d.runs, (std::vector<Span>{{0, 3, 7}, {0, 14, 20}}));
}

// The fourth byte, a foreground run, is refused before it is drawn, so the second pair leaves no
// run.
TEST(RleDecoder, AFailedCaptureEndsThePictureAsANormalEnd) {
  const Decoded d = Decode("#%#%#%\x07", true, 3);
  EXPECT_TRUE(d.result);
  EXPECT_EQ(d.captured, "#%#");
  EXPECT_EQ(d.runs, (std::vector<Span>{{0, 3, 7}}));
}

// The second call answers true, when one pair is finished. The other endings tested here return
// true.
TEST(RleDecoder, EscBetweenPairsEndsItWithFalse) {
  const Decoded d = Decode("#%#%#%\x07", true, std::string::npos, 1);
  EXPECT_FALSE(d.result);
  EXPECT_EQ(d.runs, (std::vector<Span>{{0, 3, 7}}));
}

TEST(RleDecoder, RowsDoNotWrapToTheTopOnALongStream) {
  // Each pair steps a row and sets one pixel, far past any 16-bit row.
  std::string stream;
  // Each pair covers 255 + 1 = 256 columns, exactly one row. An unsigned 16-bit row would fall
  // back to 0 after 65536 pairs and fail the comparison below.
  for (int i = 0; i < 70000; ++i) stream += Bytes({0x1F, '!'});  // a background run of 255
  const Decoded d = Decode(stream, true);
  ASSERT_EQ(d.runs.size(), 70000u);
  for (std::size_t i = 1; i < d.runs.size(); ++i)
    ASSERT_GT(std::get<0>(d.runs[i]), std::get<0>(d.runs[i - 1])) << i;
}

}  // namespace
}  // namespace vanto::test
