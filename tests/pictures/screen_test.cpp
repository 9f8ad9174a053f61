// Pictures from the host simulator's library, in either transport, on each
// kind of display adapter: what lands in video memory is giflib's decoding
// of the same stream, placed image by image and row by row, each colour
// index written as the chosen mode writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "picture_fixture.h"
#include "pc/keyboard.h"
#include "screen_oracle.h"
#include "video/video_output.h"

namespace vanto::test {
namespace {

std::string LibraryPicture(const std::string& name) {
  std::ifstream in(std::filesystem::path(HOSTSIM_PICTURE_DIR) / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// How a colour index becomes the value in video memory.
enum class Colours {
  kIndex,       // the index itself (256-colour modes, 16-colour modes for small tables)
  kSmallTable,  // by the rule for a table of up to 16 colours, from its colour
  kGlobalMap,   // through the global table's map (a table reduced to 16 colours)
};

struct ScreenCase {
  const char* name;
  pc::VideoCard card;
  pc::SvgaChipset svga;
  std::uint8_t chipset;  // the number in the SVGA patch block
  std::function<std::string()> picture;
  bool packets;
  std::uint16_t mode;
  Colours colours;
  int checkedRows = 0;  // rows of video memory checked; 0: the screen's
};

// Test lists name a case by its name, not its bytes.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

std::function<std::string()> Library(const char* name) {
  return [name] { return LibraryPicture(name); };
}

std::function<std::string()> Generated(int width, int height, int colours, bool interlaced) {
  return [=] {
    std::string error;
    return hostsim::pictures::EncodeGif(Gradient(width, height, colours, interlaced), error);
  };
}

class ScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenTest, PictureLandsInVideoMemoryAsGiflibDecodesIt) {
  const ScreenCase& c = GetParam();
  const std::string stream = c.picture();
  ASSERT_FALSE(stream.empty());
  PictureRun run(WithVideo(c.card, c.svga));
  run.Start();
  VideoState& state = run.h_.app->video->state;
  if (c.chipset != 0) {
    state.SetChipset(c.chipset);
    state.maxSvgaMode = svga_max::k1024x768;
  }
  if (c.packets)
    run.HostSendsPackets(stream);
  else
    run.HostSendsPlain(stream);
  ASSERT_TRUE(run.RunUntilHostDone());
  run.h_.RunUntilIdle();
  ASSERT_TRUE(run.PictureShowing()) << run.h_.ScreenDump();
  ASSERT_TRUE(state.graphicsActive);
  EXPECT_EQ(state.biosMode, c.mode);

  const giftest::Decoded decoded = GiflibDecode(stream);
  ASSERT_TRUE(decoded.complete);
  const int rows = c.checkedRows ? c.checkedRows : state.screenHeight;
  const PlacedScreen placed = PlaceImages(decoded, state.screenWidth, rows);
  const ColourMap& globalMap = run.h_.app->video->palette.maps[gif::kGlobalTable];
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
  EXPECT_EQ(CompareScreen(*run.h_.machine, state, placed, value), "");

  // Enter takes the terminal back: text mode, the screen as it was.
  run.h_.Key(pc::key::kEnter);
  ASSERT_TRUE(run.h_.RunUntil([&] { return !run.PictureShowing(); }));
  EXPECT_FALSE(state.graphicsActive);
  EXPECT_TRUE(run.h_.machine->video().Render().text);
}

const ScreenCase kScreenCases[] = {
    {"VgaPlain", pc::VideoCard::kVga, pc::SvgaChipset::kNone, 0, Library("ROSE.GIF"), false, 0x13, Colours::kIndex},
    {"TsengLocalTablesInPackets", pc::VideoCard::kVga, pc::SvgaChipset::kTseng, 1, Library("LOCAL.GIF"), true,
     0x2E, Colours::kIndex},
    {"TridentInterlaced", pc::VideoCard::kVga, pc::SvgaChipset::kTrident, 5, Library("INTERLAC.GIF"), false, 0x5D,
     Colours::kIndex},
    {"Video7At800InPackets", pc::VideoCard::kVga, pc::SvgaChipset::kVideo7, 3, Library("800X600.GIF"), true, 0x69,
     Colours::kIndex},
    {"AtiAt1024", pc::VideoCard::kVga, pc::SvgaChipset::kAti, 4, Library("1024X768.GIF"), false, 0x65,
     Colours::kIndex},
    {"VgaWithoutChipsetFallsBackTo640x480", pc::VideoCard::kVga, pc::SvgaChipset::kNone, 0, Library("640X480.GIF"),
     false, 0x12, Colours::kGlobalMap},
    {"EgaInPackets", pc::VideoCard::kEga, pc::SvgaChipset::kNone, 0, Library("640X350.GIF"), true, 0x10,
     Colours::kSmallTable},
    {"EgaKeepsRowsBelowTheScreen", pc::VideoCard::kEga, pc::SvgaChipset::kNone, 0, Library("MULTI.GIF"), false, 0x10,
     Colours::kGlobalMap, 480},
    {"CgaFourLevelsInterlaced", pc::VideoCard::kCga, pc::SvgaChipset::kNone, 0, Generated(320, 200, 16, true), false,
     0x05, Colours::kSmallTable},
    {"CgaTwoLevelsStopsBelowTheScreen", pc::VideoCard::kCga, pc::SvgaChipset::kNone, 0, Generated(400, 250, 16, false),
     true, 0x06, Colours::kSmallTable, 201},
    {"Hercules", pc::VideoCard::kHercules, pc::SvgaChipset::kNone, 0, Library("640X350.GIF"), false,
     bios_mode::kHerculesGraphics, Colours::kSmallTable},
    {"InColorInPackets", pc::VideoCard::kInColor, pc::SvgaChipset::kNone, 0, Library("640X350.GIF"), true,
     bios_mode::kHerculesGraphics, Colours::kSmallTable},
    {"McgaTwoColours", pc::VideoCard::kMcga, pc::SvgaChipset::kNone, 0, Library("640X480.GIF"), false,
     bios_mode::kMcga2, Colours::kGlobalMap},
    {"McgaSmallPictureIn256Colours", pc::VideoCard::kMcga, pc::SvgaChipset::kNone, 0, Library("ROSE.GIF"), true,
     bios_mode::kVga256, Colours::kIndex},
    {"Ega64", pc::VideoCard::kEga64, pc::SvgaChipset::kNone, 0, Library("640X350.GIF"), false,
     bios_mode::kEga640x350, Colours::kSmallTable},
    {"EgaMonochrome", pc::VideoCard::kEgaMono, pc::SvgaChipset::kNone, 0, Library("640X350.GIF"), false,
     bios_mode::kEga640x350, Colours::kSmallTable},
    {"ParadiseInPackets", pc::VideoCard::kVga, pc::SvgaChipset::kParadise, 2, Library("640X480.GIF"), true, 0x5F,
     Colours::kIndex},
    {"ChipsTechAt800", pc::VideoCard::kVga, pc::SvgaChipset::kChipsTech, 6, Library("800X600.GIF"), false, 0x79,
     Colours::kIndex},
    {"EverexAt640x400", pc::VideoCard::kVga, pc::SvgaChipset::kEverex, 7, Library("640X350.GIF"), false, 0x14,
     Colours::kIndex},
    {"TsengSeveralImages", pc::VideoCard::kVga, pc::SvgaChipset::kTseng, 1, Library("MULTI.GIF"), false, 0x2E,
     Colours::kIndex},
};

INSTANTIATE_TEST_SUITE_P(Adapters, ScreenTest, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vanto::test
