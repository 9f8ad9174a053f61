// Picture files shown by the viewer on each kind of display adapter: what
// lands in video memory is giflib's decoding of the same file, placed image
// by image, each colour index written as the chosen mode writes it.  The
// files are read in blocks of the stream buffer's size, so the larger ones
// also cross block boundaries many times.
#include <gtest/gtest.h>

#include "core/app.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "screen_oracle.h"
#include "video/video_output.h"
#include "viewer_fixture.h"

namespace vanto::test {
namespace {

namespace key = pc::key;

enum class Colours {
  kIndex,       // the index itself
  kSmallTable,  // a table of up to 16 colours, by the mode's rule for its colour
  kGlobalMap,   // through the global table's map (reduced to 16 colours)
};

struct ScreenCase {
  const char* name;
  pc::VideoCard card;
  pc::SvgaChipset svga;
  std::uint8_t chipset;  // the number in the SVGA patch block
  const char* file;
  std::uint16_t mode;
  Colours colours;
};

class ViewerScreenTest : public ViewerTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ViewerScreenTest, FileLandsInVideoMemoryAsGiflibDecodesIt) {
  const ScreenCase& c = GetParam();
  AddPicture(c.file);
  HarnessOptions options;
  options.machine.video = {c.card, c.svga};
  // The chipset is the patch block's business: set it in the terminal, then
  // go to the viewer with Alt-G.
  StartTerminal(options);
  VideoState& state = h->app->video->state;
  if (c.chipset != 0) {
    state.SetChipset(c.chipset);
    state.maxSvgaMode = svga_max::k1024x768;
  }
  Press(key::Alt('g'));
  ASSERT_EQ(CellAt(2, 1).name, c.file);
  Press(key::kEnter);
  ASSERT_TRUE(state.graphicsActive);
  EXPECT_EQ(state.biosMode, c.mode);

  const std::string file = LibraryFile(c.file);
  const giftest::Decoded decoded = GiflibDecode(file);
  ASSERT_TRUE(decoded.complete);
  const PlacedScreen placed = PlaceImages(decoded, state.screenWidth, state.screenHeight);
  const ColourMap& globalMap = h->app->video->palette.maps[gif::kGlobalTable];
  auto value = [&](int image, std::uint8_t index) -> std::uint8_t {
    switch (c.colours) {
      case Colours::kIndex: return index;
      case Colours::kGlobalMap: return globalMap[index];
      case Colours::kSmallTable: {
        const giftest::DecodedImage& im = decoded.images[static_cast<std::size_t>(image)];
        const auto& table = im.localTable ? im.localColours : decoded.globalColours;
        return SmallTableValue(state, index, table[index]);
      }
    }
    return 0;
  };
  EXPECT_EQ(CompareScreen(*h->machine, state, placed, value), "");

  Press({key::kEnter, key::Alt('x')});
  EXPECT_FALSE(state.graphicsActive);
  EXPECT_TRUE(h->running());
}

const ScreenCase kScreenCases[] = {
    {"Ega", pc::VideoCard::kEga, pc::SvgaChipset::kNone, 0, "640X350.GIF", 0x10, Colours::kSmallTable},
    {"VgaWithoutChipset", pc::VideoCard::kVga, pc::SvgaChipset::kNone, 0, "640X480.GIF", 0x12,
     Colours::kGlobalMap},
    {"Hercules", pc::VideoCard::kHercules, pc::SvgaChipset::kNone, 0, "640X350.GIF", bios_mode::kHerculesGraphics,
     Colours::kSmallTable},
    {"TsengLocalTables", pc::VideoCard::kVga, pc::SvgaChipset::kTseng, 1, "LOCAL.GIF", 0x2E, Colours::kIndex},
    {"TridentInterlaced", pc::VideoCard::kVga, pc::SvgaChipset::kTrident, 5, "INTERLAC.GIF", 0x5D, Colours::kIndex},
    {"Video7At800", pc::VideoCard::kVga, pc::SvgaChipset::kVideo7, 3, "800X600.GIF", 0x69, Colours::kIndex},
};

INSTANTIATE_TEST_SUITE_P(Adapters, ViewerScreenTest, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vanto::test
