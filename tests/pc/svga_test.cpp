// The SVGA chipsets: each family's extended modes and its bank registers,
// programmed exactly as the picture code programs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "pc/video/svga.h"
#include "pc/video/vga_registers.h"
#include "video_machine.h"

namespace pc {
namespace {

using test::VideoMachine;

// The register sequences that select 64 KB bank `b`, one per family, as
// the program's bank switch writes them.
void SelectBank(Machine& m, SvgaChipset chipset, int b) {
  auto word = [&m](std::uint16_t port, int index, int value) {
    m.Out16(port, static_cast<std::uint16_t>(((value & 0xFF) << 8) | index));
  };
  auto read = [&m](std::uint16_t port, int index) {
    m.Out8(port, static_cast<std::uint8_t>(index));
    return m.In8(static_cast<std::uint16_t>(port + 1));
  };
  switch (chipset) {
    case SvgaChipset::kTseng:
      m.Out8(0x3CD, static_cast<std::uint8_t>((b & 7) * 9 + 0x40));
      break;
    case SvgaChipset::kTrident:
      word(0x3CE, 0x06, read(0x3CE, 0x06) | 0x04);
      read(0x3C4, 0x0B);
      word(0x3C4, 0x0E, b ^ 2);
      break;
    case SvgaChipset::kVideo7: {
      b &= 0x0F;
      word(0x3C4, 0x06, 0xEA);
      word(0x3C4, 0xF9, b & 1);
      const int old = read(0x3C4, 0xF6);
      word(0x3C4, 0xF6, (old & 0xF0) | (b & 0x0C) | ((b & 0x0C) >> 2));
      m.Out8(0x3C2, static_cast<std::uint8_t>((m.In8(0x3CC) & 0xDF) | ((b & 2) * 16)));
      break;
    }
    case SvgaChipset::kParadise:
      word(0x3CE, 0x0F, 0x05);
      word(0x3CE, 0x09, b * 16);
      break;
    case SvgaChipset::kChipsTech:
      m.Out16(0x46E8, 0x001E);
      m.Out16(0x103, 0x0050);
      m.Out16(0x46E8, 0x000E);
      word(0x3D6, 0x10, b * 4);
      break;
    case SvgaChipset::kAti: {
      const int old = read(0x1CE, 0xB2);
      word(0x1CE, 0xB2, (old & 0xE1) | ((b * 2) & 0xFF));
      break;
    }
    case SvgaChipset::kEverex: {
      const int old = read(0x3C4, 0x08);
      word(0x3C4, 0x08, (old & 0x7F) | ((b & 1) * 0x80));
      m.Out8(0x3C2, static_cast<std::uint8_t>((m.In8(0x3CC) & 0xDF) | ((b & 2) ? 0 : 0x20)));
      break;
    }
    case SvgaChipset::kNone:
      break;
  }
}

// The mode numbers the picture code sends, by height band (over 610, 501
// to 610, 411 to 500, up to 410), and the sizes they give.
struct ModeBand {
  SvgaChipset chipset;
  std::uint16_t ax;  // AH=00h with AL, or the family's own call with BL
  std::uint8_t modes[4];
  int widths[4], heights[4];
};
const ModeBand kBands[] = {
    {SvgaChipset::kEverex, 0x0070, {0x14, 0x14, 0x14, 0x14}, {640, 640, 640, 640}, {400, 400, 400, 400}},
    {SvgaChipset::kAti, 0x0000, {0x65, 0x63, 0x62, 0x61}, {1024, 800, 640, 640}, {768, 600, 480, 400}},
    {SvgaChipset::kTrident, 0x0000, {0x5F, 0x5E, 0x5D, 0x5C}, {1024, 800, 640, 640}, {768, 600, 480, 400}},
    {SvgaChipset::kVideo7, 0x6F05, {0x65, 0x69, 0x67, 0x66}, {1024, 800, 640, 640}, {768, 600, 480, 400}},
    {SvgaChipset::kChipsTech, 0x0000, {0x79, 0x79, 0x79, 0x78}, {640, 640, 640, 640}, {480, 480, 480, 400}},
    {SvgaChipset::kParadise, 0x0000, {0x58, 0x58, 0x5F, 0x5E}, {800, 800, 640, 640}, {600, 600, 480, 400}},
    {SvgaChipset::kTseng, 0x0000, {0x30, 0x30, 0x2E, 0x2D}, {800, 800, 640, 640}, {600, 600, 480, 350}},
};

void SetChipsetMode(VideoMachine& vm, const ModeBand& band, std::uint8_t mode) {
  if (band.ax == 0x0000)
    vm.Bios(mode);
  else
    vm.Bios(band.ax, mode);
}

TEST(Svga, EveryModeOfThePictureCodeIsAByteAPixelModeOfItsSize) {
  for (const ModeBand& band : kBands) {
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string(SvgaChipsetName(band.chipset)) + " mode " + std::to_string(band.modes[i]));
      VideoMachine vm({VideoCard::kVga, band.chipset});
      SetChipsetMode(vm, band, band.modes[i]);
      EXPECT_EQ(vm.Bda8(bda::kVideoMode), band.modes[i]);
      const Frame f = vm.Cells();
      EXPECT_FALSE(f.text);
      EXPECT_EQ(f.width, band.widths[i]);
      EXPECT_EQ(f.height, band.heights[i]);
      // A byte a pixel, straight through the DAC.
      SelectBank(*vm.machine, band.chipset, 0);
      vm.mem().Write8(Linear(0xA000, 3), 200);
      EXPECT_EQ(vm.Cells().Pixel(3, 0), 200);
    }
  }
  // The Video 7 and Everex numbers need their own calls.
  VideoMachine v7({VideoCard::kVga, SvgaChipset::kVideo7});
  v7.Bios(0x0066);
  EXPECT_EQ(v7.Bda8(bda::kVideoMode), 3);
  EXPECT_EQ(v7.Bios(0x6F00).bx, 0x5637);  // the Video 7 installation check
  // A plain VGA knows none of them.
  VideoMachine vga;
  vga.Bios(0x002E);
  vga.Bios(0x6F05, 0x66);
  vga.Bios(0x0070, 0x14);
  EXPECT_EQ(vga.Bda8(bda::kVideoMode), 3);
}

// A picture value for every pixel: a mix of x and y, so that a row in the
// wrong bank, a wrong stride or a window that wraps shows nearly everywhere.
std::uint8_t Pattern(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<std::uint8_t>(h);
}

// A DAC of 256 different colours, 6-bit components as int 10h 1012h takes
// them: red is the entry's high six bits, the top of blue its low two.
std::array<std::uint8_t, 3> DacEntry(int i) {
  return {static_cast<std::uint8_t>(i >> 2), static_cast<std::uint8_t>((i * 37 + 11) & 0x3F),
          static_cast<std::uint8_t>(((i & 3) << 4) | ((i >> 4) & 0x0F))};
}

void LoadDac(VideoMachine& vm) {
  std::uint16_t seg = 0;
  ASSERT_EQ(vm.machine->DosAllocate(48, seg), 0);
  std::vector<std::uint8_t> dac;
  for (int i = 0; i < 256; ++i)
    for (std::uint8_t c : DacEntry(i)) dac.push_back(c);
  vm.mem().CopyIn(Linear(seg, 0), dac.data(), dac.size());
  vm.Bios(0x1012, 0, 256, 0, seg);
  vm.machine->DosFree(seg);
}

// Draws the picture a row at a time through the A000h window, as the
// program's banked rows do: a block move while the row stays in one bank,
// the bank switched where it crosses, the rows in interlaced order so the
// banks go back and forth.  Rows beyond the banks the family's sequence
// reaches are left out, and are still the mode set's cleared memory.
// Returns the number of rows drawn.
int DrawThroughBanks(VideoMachine& vm, SvgaChipset chipset, int banks, int width, int height) {
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
  int drawn = 0, current = -1;
  for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int y = first; y < height; y += step) {
      const std::uint32_t start = static_cast<std::uint32_t>(y) * width;
      if ((start + width - 1) >> 16 >= static_cast<std::uint32_t>(banks)) continue;
      for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = Pattern(x, y);
      for (std::uint32_t a = start; a < start + width;) {
        const int bank = static_cast<int>(a >> 16);
        const std::uint32_t n = std::min(start + width, static_cast<std::uint32_t>(bank + 1) << 16) - a;
        if (bank != current) SelectBank(*vm.machine, chipset, current = bank);
        vm.mem().CopyIn(0xA0000 + (a & 0xFFFF), &row[a - start], n);
        a += n;
      }
      ++drawn;
    }
  }
  return drawn;
}

TEST(Svga, EveryExtendedModeRendersItsPicturePixelForPixel) {
  // Every 256-colour mode of every family, each held whole by the memory
  // of the family's card: 512 KB on Tseng (what its eight banks reach),
  // Paradise and Chips & Technologies, Everex's 256 KB (four banks) for its
  // one 640x400 mode, 1 MB on the others.
  struct Case {
    SvgaChipset chipset;
    std::uint16_t ax;  // AH=00h with AL, or the family's own call with BL
    std::uint8_t mode;
    int width, height;
  };
  const Case cases[] = {
      {SvgaChipset::kTseng, 0x0000, 0x2D, 640, 350},     {SvgaChipset::kTseng, 0x0000, 0x2E, 640, 480},
      {SvgaChipset::kTseng, 0x0000, 0x30, 800, 600},     {SvgaChipset::kTrident, 0x0000, 0x5C, 640, 400},
      {SvgaChipset::kTrident, 0x0000, 0x5D, 640, 480},   {SvgaChipset::kTrident, 0x0000, 0x5E, 800, 600},
      {SvgaChipset::kTrident, 0x0000, 0x5F, 1024, 768},  {SvgaChipset::kTrident, 0x0000, 0x62, 1024, 768},
      {SvgaChipset::kVideo7, 0x6F05, 0x66, 640, 400},    {SvgaChipset::kVideo7, 0x6F05, 0x67, 640, 480},
      {SvgaChipset::kVideo7, 0x6F05, 0x69, 800, 600},    {SvgaChipset::kVideo7, 0x6F05, 0x65, 1024, 768},
      {SvgaChipset::kParadise, 0x0000, 0x5E, 640, 400},  {SvgaChipset::kParadise, 0x0000, 0x5F, 640, 480},
      {SvgaChipset::kParadise, 0x0000, 0x58, 800, 600},  {SvgaChipset::kChipsTech, 0x0000, 0x78, 640, 400},
      {SvgaChipset::kChipsTech, 0x0000, 0x79, 640, 480}, {SvgaChipset::kAti, 0x0000, 0x61, 640, 400},
      {SvgaChipset::kAti, 0x0000, 0x62, 640, 480},       {SvgaChipset::kAti, 0x0000, 0x63, 800, 600},
      {SvgaChipset::kAti, 0x0000, 0x65, 1024, 768},      {SvgaChipset::kEverex, 0x0070, 0x14, 640, 400},
  };
  // No mode of a family's table is left out.
  for (SvgaChipset chipset : {SvgaChipset::kTseng, SvgaChipset::kTrident, SvgaChipset::kVideo7, SvgaChipset::kParadise,
                              SvgaChipset::kChipsTech, SvgaChipset::kAti, SvgaChipset::kEverex})
    for (const SvgaMode& m : HooksFor(chipset)->modes)
      EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                              [&](const Case& c) { return c.chipset == chipset && c.mode == m.number; }))
          << SvgaChipsetName(chipset) << " mode " << int{m.number};

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << SvgaChipsetName(c.chipset) << " mode " << std::hex << int{c.mode});
    VideoMachine vm({VideoCard::kVga, c.chipset});
    if (c.ax == 0x0000)
      vm.Bios(c.mode);
    else
      vm.Bios(c.ax, c.mode);
    LoadDac(vm);
    const int banks = static_cast<int>(HooksFor(c.chipset)->memory / 0x10000);
    const int drawn = DrawThroughBanks(vm, c.chipset, banks, c.width, c.height);
    EXPECT_EQ(drawn, c.height);

    const Frame f = vm.video().Render();
    ASSERT_FALSE(f.text);
    ASSERT_EQ(f.width, c.width);
    ASSERT_EQ(f.height, c.height);
    for (int i = 0; i < 256; ++i) {
      const auto e = DacEntry(i);
      ASSERT_EQ(f.palette[static_cast<std::size_t>(i)],
                (Rgb{vga::Expand6(e[0]), vga::Expand6(e[1]), vga::Expand6(e[2])}))
          << "DAC entry " << i;
    }
    // With the palette as loaded, each pixel's index decides its colour.
    int wrong = 0;
    for (int y = 0; y < c.height && wrong < 5; ++y)
      for (int x = 0; x < c.width && wrong < 5; ++x) {
        const std::uint8_t want = y < drawn ? Pattern(x, y) : 0;
        if (f.Pixel(x, y) != want) {
          ADD_FAILURE() << "pixel " << x << "," << y << " shows " << int{f.Pixel(x, y)} << " not " << int{want};
          ++wrong;
        }
      }
  }
}

TEST(Svga, EachFamilysBankSequenceMapsItsSixtyFourKilobytes) {
  struct Family {
    SvgaChipset chipset;
    int banks;  // what the sequence can reach
  };
  // Tseng's sequence keeps three bits of the bank and Everex's two;
  // Paradise and Chips & Technologies carry 512 KB.
  const Family families[] = {{SvgaChipset::kTseng, 8},    {SvgaChipset::kTrident, 12},
                             {SvgaChipset::kVideo7, 12},  {SvgaChipset::kParadise, 8},
                             {SvgaChipset::kChipsTech, 8}, {SvgaChipset::kAti, 12},
                             {SvgaChipset::kEverex, 4}};
  for (const Family& family : families) {
    SCOPED_TRACE(std::string(SvgaChipsetName(family.chipset)));
    VideoMachine vm({VideoCard::kVga, family.chipset});
    const ModeBand* band = nullptr;
    for (const ModeBand& b : kBands)
      if (b.chipset == family.chipset) band = &b;
    SetChipsetMode(vm, *band, band->modes[0]);
    for (int b = 0; b < family.banks; ++b) {
      SelectBank(*vm.machine, family.chipset, b);
      vm.mem().Write8(0xA0000, static_cast<std::uint8_t>(b + 1));
      vm.mem().Write8(0xAFFFF, static_cast<std::uint8_t>(0x80 | b));
      EXPECT_EQ(vm.mem().Read8(0xA0000), b + 1) << "bank " << b;
    }
    const auto vram = vm.video().vram();
    for (int b = 0; b < family.banks; ++b) {
      EXPECT_EQ(vram[static_cast<std::size_t>(b) << 16], b + 1) << "bank " << b;
      EXPECT_EQ(vram[(static_cast<std::size_t>(b) << 16) + 0xFFFF], 0x80 | b) << "bank " << b;
    }
    // After a mode set the window is bank 0 again.
    SetChipsetMode(vm, *band, band->modes[0]);
    vm.mem().Write8(0xA0000, 0x77);
    EXPECT_EQ(vm.video().vram()[0], 0x77);
  }
}

TEST(Svga, ReadAndWriteBanksAreApartWhereTheChipHasTwo) {
  VideoMachine vm({VideoCard::kVga, SvgaChipset::kTseng});
  vm.Bios(0x002E);
  EXPECT_EQ((3 & 7) * 9 + 0x40, 0x5B);
  vm.machine->Out8(0x3CD, 0x40 | (2 << 3) | 1);  // read bank 1, write bank 2
  vm.mem().Write8(0xA0010, 0x42);
  EXPECT_EQ(vm.video().vram()[0x20010], 0x42);
  EXPECT_EQ(vm.mem().Read8(0xA0010), vm.video().vram()[0x10010]);
  EXPECT_EQ(vm.machine->In8(0x3CD), 0x51);
}

TEST(Svga, AWindowPastTheEndOfVideoMemoryLosesItsWrites) {
  VideoMachine vm({VideoCard::kVga, SvgaChipset::kParadise});
  vm.Bios(0x005F);
  vm.machine->Out16(0x3CE, 0x050F);
  vm.machine->Out16(0x3CE, 0x7F09);  // 508 KB on: the window's top is beyond 512 KB
  vm.mem().Write8(0xA0000, 0x12);
  vm.mem().Write8(0xAFFFF, 0x34);
  EXPECT_EQ(vm.video().vram().size(), 512u * 1024);
  EXPECT_EQ(vm.video().vram()[0x7F000], 0x12);
  EXPECT_EQ(vm.mem().Read8(0xAFFFF), 0xFF);
}

}  // namespace
}  // namespace pc
