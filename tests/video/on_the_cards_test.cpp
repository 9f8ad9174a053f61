// The video output on the machine's own display adapters: detection of
// every card drives the mode choice; pictures drawn through each chipset's
// banks read back from video memory as drawn; a picture drawn in each mode
// renders to the colours its palette and mode imply.
#include <gtest/gtest.h>

#include "pc/video/cga.h"
#include "pc/video/ega.h"
#include "pc/video/vga_registers.h"
#include "video_rig.h"

namespace vanto::test {
namespace {

using pc::SvgaChipset;
using pc::VideoCard;

// A picture's colour index at (x, y).
std::uint8_t Index(int x, int y, int colours) { return static_cast<std::uint8_t>((x / 3 + (y / 2) * 5 + x * y) % colours); }

gif::ColourTableRecord Colours(int bits) {
  gif::ColourTableRecord t;
  t.present = true;
  t.bitsPerPixel = static_cast<std::uint16_t>(bits);
  t.highestIndex = static_cast<std::uint16_t>((1 << bits) - 1);
  for (int i = 0; i <= t.highestIndex; ++i)
    t.colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                                              static_cast<std::uint8_t>(i * 97)};
  return t;
}

// The rows of an interlaced image in the order they arrive, so that banks
// change back and forth as they do on line.
std::vector<int> InterlacedOrder(int height) {
  std::vector<int> rows;
  for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
    for (int y = first; y < height; y += step) rows.push_back(y);
  return rows;
}

// Detects the card, chooses the mode for a w x h picture, builds the
// palette, enters the mode and draws the picture from column `left`.
void ShowPicture(VideoRig& rig, std::uint16_t w, std::uint16_t h, const gif::ColourTableRecord& table, int left = 0,
                 Chipset chipset = Chipset::kNone, std::uint8_t maxSvgaMode = svga_max::k320x200) {
  VideoOutput& v = *rig.video;
  v.DetectVideo();
  rig.state().SetChipset(static_cast<std::uint8_t>(chipset));
  rig.state().maxSvgaMode = maxSvgaMode;
  v.PrepareScaling(w, h);
  v.BuildPalette(table, gif::kGlobalTable);
  v.EnterPictureMode();
  v.geometry.rowStartX = left;
  v.geometry.rowEndX = left + w;
  v.geometry.lastIndex = w - 1;
  v.palette.active = v.palette.maps[0];
  if (adapter::IsEgaFamily(rig.state().adapterClass)) v.PreparePlanarRow();
  const int colours = table.highestIndex + 1;
  for (int y : InterlacedOrder(h)) {
    for (int x = 0; x < w; ++x) rig.row()[static_cast<std::size_t>(x)] = Index(x, y, colours);
    v.TranslateRow();
    v.RowWriter(y);
  }
}

TEST(OnTheCards, DetectionOfEachCardDrivesTheModeChoice) {
  struct Case {
    VideoCard card;
    std::int16_t adapterClass;
    int herculesModel;
    std::uint16_t mode640x480;  // 0: unsupported
  } cases[] = {
      {VideoCard::kCga, adapter::kCga, 0, 0x06},
      {VideoCard::kMcga, adapter::kMcga, 0, 0x11},
      {VideoCard::kEga, adapter::kEga, 0, 0x10},
      {VideoCard::kEga64, adapter::kEga64, 0, 0x10},
      {VideoCard::kEgaMono, adapter::kEgaMono, 0, 0x10},
      {VideoCard::kVga, adapter::kVga, 0, 0x12},
      {VideoCard::kHercules, adapter::kHercMono, 1, bios_mode::kHerculesGraphics},
      {VideoCard::kHerculesPlus, adapter::kHercMono, 2, bios_mode::kHerculesGraphics},
      {VideoCard::kInColor, adapter::kHercMono, 3, bios_mode::kHerculesGraphics},
      {VideoCard::kMda, -2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pc::VideoCardName(c.card));
    VideoRig rig({c.card});
    rig.video->DetectVideo();
    if (c.adapterClass > 0) {
      EXPECT_EQ(rig.state().adapterClass, c.adapterClass);
    } else {
      EXPECT_LT(rig.state().adapterClass, 0);
    }
    EXPECT_EQ(rig.state().herculesModel, c.herculesModel);
    if (c.mode640x480 == 0) {
      EXPECT_THROW(rig.video->ChooseVideoMode(640, 480), pc::ProgramEnd);
      continue;
    }
    rig.video->ChooseVideoMode(640, 480);
    EXPECT_EQ(rig.state().biosMode, c.mode640x480);
  }
}

TEST(OnTheCards, BankedPicturesReadBackFromVideoMemoryAsDrawn) {
  // Each family at the largest picture its modes and memory hold: Tseng
  // and Paradise 800x600 in 512 KB, Chips & Technologies 640x480, Everex
  // 640x400 (its one mode, 14h) in 256 KB, the others 1024x768.
  struct Case {
    SvgaChipset svga;
    Chipset chipset;
    std::uint16_t w, h;
    int left;
  } cases[] = {
      {SvgaChipset::kParadise, Chipset::kParadise, 800, 600, 0},
      {SvgaChipset::kVideo7, Chipset::kVideo7, 1024, 768, 0},
      {SvgaChipset::kAti, Chipset::kAtiWonder, 1024, 768, 0},
      {SvgaChipset::kTrident, Chipset::kTrident, 1024, 768, 0},
      {SvgaChipset::kChipsTech, Chipset::kChipsTech, 640, 480, 0},
      {SvgaChipset::kTseng, Chipset::kTsengLabs, 800, 600, 0},
      {SvgaChipset::kEverex, Chipset::kEverex, 640, 400, 0},
      // An image one column in: pairs astride a bank boundary.
      {SvgaChipset::kVideo7, Chipset::kVideo7, 1023, 768, 1},
      {SvgaChipset::kTseng, Chipset::kTsengLabs, 639, 480, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << pc::SvgaChipsetName(c.svga) << " " << c.w << "x" << c.h << " from " << c.left);
    VideoRig rig({VideoCard::kVga, c.svga});
    const gif::ColourTableRecord table = Colours(8);
    ShowPicture(rig, c.w, c.h, table, c.left, c.chipset, svga_max::k1024x768);
    const int width = rig.state().screenWidth;
    ASSERT_TRUE(rig.state().svga);
    const auto vram = rig.machine->video().vram();
    int wrong = 0;
    for (int y = 0; y < c.h && wrong < 5; ++y)
      for (int x = 0; x < c.w && wrong < 5; ++x) {
        const std::size_t a = static_cast<std::size_t>(y) * width + c.left + x;
        if (vram[a] != Index(x, y, 256)) {
          ADD_FAILURE() << "pixel " << x << "," << y << " reads " << int(vram[a]) << " not " << int(Index(x, y, 256));
          ++wrong;
        }
      }
    // The card shows video memory from its start, every pixel in the
    // table's colours.  Memory the picture left alone (the column before
    // an image drawn one in) is the mode set's 0.
    const pc::Frame f = rig.machine->video().Render();
    wrong = 0;
    for (int fy = 0; fy < f.height && wrong < 5; ++fy)
      for (int fx = 0; fx < f.width && wrong < 5; ++fx) {
        const std::size_t a = static_cast<std::size_t>(fy) * f.width + fx;
        const int px = static_cast<int>(a % width) - c.left, py = static_cast<int>(a / width);
        const std::uint8_t index = px < 0 || px >= c.w || py >= c.h ? 0 : Index(px, py, 256);
        const auto& rgb = table.colours[index];
        const pc::Rgb want{pc::vga::Expand6(rgb[0] / 4), pc::vga::Expand6(rgb[1] / 4), pc::vga::Expand6(rgb[2] / 4)};
        if (f.Pixel(fx, fy) != index || !(f.PixelRgb(fx, fy) == want)) {
          ADD_FAILURE() << "screen " << fx << "," << fy << " shows " << int(f.Pixel(fx, fy)) << " not " << int(index);
          ++wrong;
        }
      }
  }
}

// How the display shows a value of the map in each kind of mode.
enum class Shows { kDac, kEnhanced, kTwoHundredLine, kMonoLevels, kTwoLevels, kFourLevels };

pc::Rgb Expected(Shows shows, const VideoOutput& v, std::uint8_t index, const gif::ColourTableRecord& table) {
  const std::uint8_t value = v.palette.maps[0][index];
  const auto& rgb = table.colours[index];
  switch (shows) {
    case Shows::kDac:
      return {pc::vga::Expand6(rgb[0] / 4), pc::vga::Expand6(rgb[1] / 4), pc::vga::Expand6(rgb[2] / 4)};
    case Shows::kEnhanced:
      return pc::Ega::EnhancedColour(v.palette.ega[value]);
    case Shows::kTwoHundredLine:
      return pc::Ega::TwoHundredLineColour(v.palette.ega[value]);
    case Shows::kMonoLevels:
      return pc::Ega::MonochromeLevel(v.palette.ega[value]);
    default:
      return {};
  }
}

TEST(OnTheCards, APictureInEachModeRendersToItsPaletteColours) {
  struct Case {
    const char* what;
    VideoCard card;
    std::uint16_t w, h;
    int bits;
    std::uint16_t mode;
    Shows shows;
  } cases[] = {
      {"vga 13h", VideoCard::kVga, 320, 200, 8, 0x13, Shows::kDac},
      {"mcga 13h", VideoCard::kMcga, 320, 200, 8, 0x13, Shows::kDac},
      {"vga 0Eh", VideoCard::kVga, 640, 200, 8, 0x0E, Shows::kTwoHundredLine},
      {"vga 12h", VideoCard::kVga, 640, 480, 8, 0x12, Shows::kEnhanced},
      {"ega 0Dh", VideoCard::kEga, 256, 192, 4, 0x0D, Shows::kTwoHundredLine},
      {"ega 10h", VideoCard::kEga, 640, 350, 8, 0x10, Shows::kEnhanced},
      {"ega64 10h", VideoCard::kEga64, 640, 350, 4, 0x10, Shows::kEnhanced},
      {"ega mono 10h", VideoCard::kEgaMono, 640, 350, 4, 0x10, Shows::kMonoLevels},
      {"cga 05h", VideoCard::kCga, 320, 200, 4, 0x05, Shows::kFourLevels},
      {"cga 06h", VideoCard::kCga, 640, 200, 8, 0x06, Shows::kTwoLevels},
      {"mcga 11h", VideoCard::kMcga, 640, 480, 4, 0x11, Shows::kTwoLevels},
      {"hercules", VideoCard::kHercules, 720, 348, 4, bios_mode::kHerculesGraphics, Shows::kTwoLevels},
      {"incolor", VideoCard::kInColor, 720, 348, 1, bios_mode::kHerculesGraphics, Shows::kTwoLevels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoRig rig({c.card});
    const gif::ColourTableRecord table = Colours(c.bits);
    ShowPicture(rig, c.w, c.h, table);
    ASSERT_EQ(rig.state().biosMode, c.mode);
    const pc::Frame f = rig.machine->video().Render();
    ASSERT_FALSE(f.text);
    ASSERT_EQ(f.width, rig.state().screenWidth);
    // Hercules graphics shows 348 of the 350 lines recorded for it.
    ASSERT_EQ(f.height, c.mode == bios_mode::kHerculesGraphics ? 348 : rig.state().screenHeight);
    const int colours = table.highestIndex + 1;
    // Two and four levels: each level shows in one colour, 0 in black, and
    // distinct levels in distinct colours.
    std::map<int, pc::Rgb> levels;
    int wrong = 0;
    for (int y = 0; y < c.h && wrong < 5; ++y)
      for (int x = 0; x < c.w && wrong < 5; ++x) {
        const std::uint8_t index = Index(x, y, colours);
        const pc::Rgb got = f.PixelRgb(x, y);
        if (c.shows == Shows::kTwoLevels || c.shows == Shows::kFourLevels) {
          const int level = rig.video->palette.maps[0][index];
          auto [it, fresh] = levels.emplace(level, got);
          if (!fresh && !(it->second == got)) {
            ADD_FAILURE() << "level " << level << " in two colours at " << x << "," << y;
            ++wrong;
          }
          continue;
        }
        const pc::Rgb want = Expected(c.shows, *rig.video, index, table);
        if (!(got == want)) {
          ADD_FAILURE() << "pixel " << x << "," << y << " index " << int(index) << ": " << int(got.r) << ","
                        << int(got.g) << "," << int(got.b) << " not " << int(want.r) << "," << int(want.g) << ","
                        << int(want.b);
          ++wrong;
        }
      }
    if (c.shows == Shows::kTwoLevels || c.shows == Shows::kFourLevels) {
      EXPECT_EQ(levels.size(), c.shows == Shows::kTwoLevels ? 2u : 4u);
      if (levels.count(0)) {
        EXPECT_EQ(levels[0], (pc::Rgb{0, 0, 0}));
      }
      for (auto a = levels.begin(); a != levels.end(); ++a)
        for (auto b = std::next(a); b != levels.end(); ++b) EXPECT_FALSE(a->second == b->second);
    }
    rig.video->LeavePictureMode();
    pc::Frame after;
    rig.machine->video().Render(after, pc::RenderDetail::kCellsOnly);
    EXPECT_TRUE(after.text);
  }
}

TEST(OnTheCards, PanningMovesTheViewByRows) {
  // An EGA picture taller than 350 lines keeps its lower rows in video
  // memory; the display start brings them up.
  VideoRig rig({VideoCard::kEga});
  const gif::ColourTableRecord table = Colours(4);
  ShowPicture(rig, 640, 480, table);
  ASSERT_EQ(rig.state().biosMode, 0x10);
  rig.video->SetDisplayStart(0, 100);
  const pc::Frame f = rig.machine->video().Render();
  for (int x : {0, 1, 17, 639})
    EXPECT_EQ(f.PixelRgb(x, 0), Expected(Shows::kEnhanced, *rig.video, Index(x, 100, 16), table)) << x;
  EXPECT_EQ(f.PixelRgb(5, 349), Expected(Shows::kEnhanced, *rig.video, Index(5, 449, 16), table));
}

}  // namespace
}  // namespace vanto::test
