// Palettes from colour tables: the EGA codes, the choice of 16 colours and
// the nearest-colour map, the two- and four-level reductions, the DAC, and
// the row translation.
#include <gtest/gtest.h>

#include "video_rig.h"

namespace vanto::test {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

gif::ColourTableRecord Table(const std::vector<Rgb>& colours) {
  gif::ColourTableRecord t;
  t.present = true;
  for (std::size_t i = 0; i < colours.size(); ++i) t.colours[i] = colours[i];
  int bits = 1;
  while ((1u << bits) < colours.size()) ++bits;
  t.bitsPerPixel = static_cast<std::uint16_t>(bits);
  t.highestIndex = static_cast<std::uint16_t>((1 << bits) - 1);
  return t;
}

std::vector<Rgb> Repeat(Rgb c, int n) { return std::vector<Rgb>(static_cast<std::size_t>(n), c); }
std::vector<Rgb> operator+(std::vector<Rgb> a, const std::vector<Rgb>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EgaCode, ComponentBandsAndBits) {
  struct {
    Rgb rgb;
    std::uint8_t code;
  } cases[] = {
      {{63, 64, 255}, 0x19},   {{128, 192, 193}, 0x0F}, {{255, 255, 255}, 0x3F}, {{0, 0, 0}, 0x00},
      {{127, 0, 0}, 0x20},     {{128, 0, 0}, 0x04},     {{192, 0, 0}, 0x04},     {{193, 0, 0}, 0x24},
      {{0, 64, 0}, 0x10},      {{0, 0, 128}, 0x01},
  };
  for (const auto& c : cases) EXPECT_EQ(EgaCode(c.rgb[0], c.rgb[1], c.rgb[2]), c.code) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
}

class PaletteRig : public VideoRig {
 public:
  PaletteRig(std::int16_t adapterClass, std::uint16_t width, std::uint16_t height) {
    Configure(adapterClass);
    video->ChooseVideoMode(width, height);
  }
  const ColourMap& map(int selector = 0) { return video->palette.maps[static_cast<std::size_t>(selector)]; }
  const EgaPalette& ega() { return video->palette.ega; }
};

TEST(BuildPalette, SixteenMostFrequentCodesTiesToTheLowerPosition) {
  // 200 greys below 64 (code 0), 30 whites, 20 reds, 6 greens: code 0 is
  // register 0; after the three counted codes, the uncounted ones keep
  // their positions.
  std::vector<Rgb> colours;
  for (int i = 0; i < 200; ++i) colours.push_back({static_cast<std::uint8_t>(i / 4), static_cast<std::uint8_t>(i / 4), static_cast<std::uint8_t>(i / 4)});
  colours = colours + Repeat({255, 255, 255}, 30) + Repeat({255, 0, 0}, 20) + Repeat({0, 255, 0}, 6);
  PaletteRig rig(adapter::kEga, 640, 350);
  rig.video->BuildPalette(Table(colours), gif::kGlobalTable);
  EXPECT_EQ(rig.ega(), (EgaPalette{0x00, 0x3F, 0x24, 0x12, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                                   0x0D, 0x0E, 0x0F, 0x00}));
  EXPECT_EQ(rig.map()[0], 0);
  EXPECT_EQ(rig.map()[100], 0);
  EXPECT_EQ(rig.map()[199], 8);  // (49, 49, 49) is nearer (0, 0, 85)
  EXPECT_EQ(rig.map()[200], 1);  // exact matches
  EXPECT_EQ(rig.map()[230], 2);
  EXPECT_EQ(rig.map()[250], 3);

  // Equal counts: the code at the lower position when the selection
  // reaches it comes first.
  PaletteRig tie(adapter::kEga, 640, 350);
  const auto c2A = Rgb{85, 170, 85}, c15 = Rgb{170, 85, 170};  // 2Ah, 15h
  ASSERT_EQ(EgaCode(c2A[0], c2A[1], c2A[2]), 0x2A);
  ASSERT_EQ(EgaCode(c15[0], c15[1], c15[2]), 0x15);
  tie.video->BuildPalette(Table(Repeat(c2A, 16) + Repeat(c15, 16)), gif::kLocalTable);
  EXPECT_EQ(tie.ega()[0], 0x15);
  EXPECT_EQ(tie.ega()[1], 0x2A);
  EXPECT_EQ(tie.ega()[2], 0x02);
  EXPECT_EQ(tie.map(1)[0], 1);
  EXPECT_EQ(tie.map(1)[31], 0);
  EXPECT_EQ(tie.map(0), ColourMap{});  // the global map is left alone
}

TEST(BuildPalette, NearestOfTheChosenColours) {
  // Chosen: black, white, pure red (three counted codes), then codes 03h to
  // 0Fh.  (200, 30, 30) is code 24h like the reds but nearer to 04h (170,
  // 0, 0) than to (255, 0, 0); (40, 40, 40) is nearest black.
  std::vector<Rgb> colours = Repeat({0, 0, 0}, 10) + Repeat({255, 255, 255}, 8) + Repeat({255, 0, 0}, 6);
  colours = colours + std::vector<Rgb>{{200, 30, 30}, {40, 40, 40}};
  PaletteRig rig(adapter::kEga, 640, 350);
  rig.video->BuildPalette(Table(colours), gif::kGlobalTable);
  EXPECT_EQ(rig.ega()[0], 0x00);
  EXPECT_EQ(rig.ega()[1], 0x3F);
  EXPECT_EQ(rig.ega()[2], 0x24);
  EXPECT_EQ(rig.ega()[4], 0x04);
  EXPECT_EQ(rig.map()[24], 4);
  EXPECT_EQ(rig.map()[25], 0);
  // Entries past those given are black (0, 0, 0) and map to register 0.
  EXPECT_EQ(rig.map()[31], 0);
}

TEST(BuildPalette, FewColoursTakeTheirOwnCodesAndKeepTheDefaultsAbove) {
  PaletteRig rig(adapter::kEga, 640, 350);
  rig.video->BuildPalette(Table({{0, 0, 170}, {255, 255, 85}}), gif::kGlobalTable);
  EgaPalette expected = kDefaultEgaPalette;
  expected[0] = 0x01;
  expected[1] = 0x3E;
  EXPECT_EQ(rig.ega(), expected);
  EXPECT_EQ(rig.map()[0], 0);
  EXPECT_EQ(rig.map()[1], 1);
}

TEST(BuildPalette, TheDacFor256ColoursAndForEveryExtendedMode) {
  std::vector<Rgb> colours;
  for (int i = 0; i < 256; ++i) colours.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
  PaletteRig vga(adapter::kVga, 320, 200);
  vga.video->BuildPalette(Table(colours), gif::kGlobalTable);
  const DacTable& dac = vga.video->palette.dac;
  EXPECT_EQ(dac[3 * 255], 63);
  EXPECT_EQ(dac[3 * 255 + 1], 0);
  EXPECT_EQ(dac[3 * 255 + 2], 1);
  EXPECT_EQ(dac[3 * 5], 1);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(vga.map()[static_cast<std::size_t>(i)], i);
  // A smaller table leaves the entries above it as they were.
  vga.video->BuildPalette(Table(Repeat({4, 8, 12}, 16)), gif::kGlobalTable);
  EXPECT_EQ(dac[3 * 15 + 2], 3);
  EXPECT_EQ(dac[3 * 16], 4);

  // 1024x768 records 16 colours but is drawn a byte per pixel through the
  // DAC like the other extended modes.
  VideoRig big;
  big.Configure(adapter::kVga, Chipset::kTrident, svga_max::k1024x768);
  big.video->ChooseVideoMode(1024, 768);
  ASSERT_EQ(big.state().colours, 16);
  big.video->BuildPalette(Table(colours), gif::kGlobalTable);
  EXPECT_EQ(big.video->palette.dac[3 * 200], 50);
  EXPECT_EQ(big.video->palette.maps[0][200], 200);
}

TEST(BuildPalette, TwoAndFourLevelDisplays) {
  // Codes 0 to 15 in table order.
  std::vector<Rgb> sixteen;
  for (int code = 0; code < 16; ++code) {
    auto level = [code](int third, int twoThirds) {
      return static_cast<std::uint8_t>(((code & twoThirds) ? 170 : 0) + ((code & third) ? 85 : 0));
    };
    sixteen.push_back({level(0x20, 0x04), level(0x10, 0x02), level(0x08, 0x01)});
  }
  {
    PaletteRig cga(adapter::kCga, 320, 200);  // mode 05h: (v div 2) mod 4
    cga.video->BuildPalette(Table(sixteen), gif::kGlobalTable);
    const std::uint8_t expected[16] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3};
    EXPECT_TRUE(std::equal(expected, expected + 16, cga.map().begin()));
  }
  const std::uint8_t twoLevels[16] = {0, 0, 15, 15, 0, 15, 15, 15, 0, 15, 0, 15, 15, 15, 15, 15};
  for (auto [cls, w, h] : {std::tuple{adapter::kCga, 640, 200}, {adapter::kEgaMono, 640, 350},
                           {adapter::kHercMono, 720, 350}, {adapter::kMcga, 640, 480}}) {
    SCOPED_TRACE(testing::Message() << "class " << cls);
    PaletteRig rig(cls, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    rig.video->BuildPalette(Table(sixteen), gif::kGlobalTable);
    EXPECT_TRUE(std::equal(twoLevels, twoLevels + 16, rig.map().begin()));
    // Black and white: 0 and 3Fh (15 once taken mod 16).
    rig.video->BuildPalette(Table({{0, 0, 0}, {255, 255, 255}}), gif::kLocalTable);
    EXPECT_EQ(rig.map(1)[0], 0);
    EXPECT_EQ(rig.map(1)[1], 15);
  }
  // With more than 16 colours the levels go by the colour of the chosen
  // register, whatever its place: here white is register 0 and black
  // register 1, and still white shows as 15 and black as 0.
  PaletteRig herc(adapter::kHercMono, 720, 350);
  herc.video->BuildPalette(Table(Repeat({255, 255, 255}, 20) + Repeat({0, 0, 0}, 12)), gif::kGlobalTable);
  ASSERT_EQ(herc.ega()[0], 0x3F);
  EXPECT_EQ(herc.map()[0], 15);
  EXPECT_EQ(herc.map()[31], 0);
  // A two-colour picture in a padded 256-entry table: the padding makes
  // black the most frequent.
  PaletteRig padded(adapter::kCga, 640, 200);
  padded.video->BuildPalette(Table(std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}} + Repeat({0, 0, 0}, 254)),
                             gif::kGlobalTable);
  EXPECT_EQ(padded.map()[0], 0);
  EXPECT_EQ(padded.map()[1], 15);
  PaletteRig cga4(adapter::kCga, 320, 200);
  cga4.video->BuildPalette(Table(std::vector<Rgb>{{0, 0, 0}, {170, 170, 170}} + Repeat({0, 0, 0}, 30)),
                           gif::kGlobalTable);
  EXPECT_EQ(cga4.map()[1], 3);  // code 07h: (7 div 2) mod 4
  // Colour adapters keep the map as built.
  PaletteRig ega(adapter::kEga, 640, 350);
  ega.video->BuildPalette(Table(sixteen), gif::kGlobalTable);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ega.map()[static_cast<std::size_t>(i)], i);
}

TEST(DefaultPalette, IdentityToTheHighestIndexDefaultRegistersDacUntouched) {
  PaletteRig rig(adapter::kVga, 320, 200);
  rig.video->palette.dac[0] = 9;
  rig.video->palette.ega[3] = 0x3F;
  rig.video->palette.maps[0].fill(0xEE);
  gif::ColourTableRecord absent;
  absent.highestIndex = 15;
  rig.video->DefaultPalette(absent, gif::kGlobalTable);
  EXPECT_EQ(rig.ega(), kDefaultEgaPalette);
  EXPECT_EQ(rig.map()[15], 15);
  EXPECT_EQ(rig.map()[16], 0xEE);
  EXPECT_EQ(rig.video->palette.dac[0], 9);
}

TEST(TranslateRow, MapsUpToTheLastIndexOnly) {
  VideoRig rig;
  VideoOutput& v = *rig.video;
  rig.row().fill(7);
  v.palette.active.fill(0);
  v.geometry.lastIndex = 9;
  v.TranslateRow();
  EXPECT_EQ(rig.row()[9], 0);
  EXPECT_EQ(rig.row()[10], 7);
  for (int i = 0; i < 256; ++i) v.palette.active[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
  v.geometry.lastIndex = 5000;  // a doubled row wider than the buffer
  v.TranslateRow();
  EXPECT_EQ(rig.row()[0], 255);
  EXPECT_EQ(rig.row()[2047], 248);
  v.geometry.lastIndex = -1;  // an empty row
  v.TranslateRow();
  EXPECT_EQ(rig.row()[0], 255);
}

TEST(LoadPalettes, TheBiosGetsTheBytesAtEsDx) {
  VideoRig rig;
  VideoOutput& v = *rig.video;
  v.palette.ega[5] = 0x2A;
  v.palette.dac[767] = 63;
  v.palette.dac[0] = 1;
  v.LoadEgaPalette();
  v.LoadDac();
  ASSERT_EQ(rig.bios.size(), 2u);
  EXPECT_EQ(rig.bios[0].regs.ax, 0x1002);
  EXPECT_TRUE(std::equal(v.palette.ega.begin(), v.palette.ega.end(), rig.bios[0].buffer.begin()));
  EXPECT_EQ(rig.bios[1].regs.ax, 0x1012);
  EXPECT_EQ(rig.bios[1].regs.bx, 0);
  EXPECT_EQ(rig.bios[1].regs.cx, 256);
  EXPECT_TRUE(std::equal(v.palette.dac.begin(), v.palette.dac.end(), rig.bios[1].buffer.begin()));
}

}  // namespace
}  // namespace vanto::test
