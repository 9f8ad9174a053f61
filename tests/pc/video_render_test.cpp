// What each card shows: text through its font and cell, graphics through
// its memory layout and palette, and the timing of its status port.
#include <gtest/gtest.h>

#include <stdexcept>

#include "pc/kit/screen_kit.h"
#include "pc/video/fonts.h"
#include "video_machine.h"

namespace pc {
namespace {

using test::VideoMachine;

constexpr Rgb kBlack{0, 0, 0}, kBlue{0, 0, 0xAA}, kBrown{0xAA, 0x55, 0}, kLightRed{0xFF, 0x55, 0x55},
    kYellow{0xFF, 0xFF, 0x55}, kWhite{0xFF, 0xFF, 0xFF}, kLightCyan{0x55, 0xFF, 0xFF},
    kLightMagenta{0xFF, 0x55, 0xFF}, kGrey{0xAA, 0xAA, 0xAA};

// The pixels of one character cell as 0 (background) and 1 (foreground)
// rows, the leftmost pixel the highest bit.
std::vector<unsigned> CellBits(const Frame& f, int row, int column, Rgb fg) {
  std::vector<unsigned> rows;
  for (int y = 0; y < f.cell_height; ++y) {
    unsigned bits = 0;
    for (int x = 0; x < f.cell_width; ++x)
      bits = (bits << 1) | (f.PixelRgb(column * f.cell_width + x, row * f.cell_height + y) == fg ? 1u : 0u);
    rows.push_back(bits);
  }
  return rows;
}

// The glyph as the cell should show it: eight columns, and a ninth that
// repeats the eighth for C0h-DFh and is blank otherwise.
std::vector<unsigned> GlyphBits(const Font& font, std::uint8_t ch, int width, int height) {
  std::vector<unsigned> rows;
  for (int y = 0; y < height; ++y) {
    unsigned bits = y < font.height ? font.Glyph(ch)[y] : 0;
    if (width == 9) bits = (bits << 1) | (ch >= 0xC0 && ch <= 0xDF ? bits & 1 : 0);
    rows.push_back(bits);
  }
  return rows;
}

TEST(VideoRender, TextComesOutInEachCardsFontAndCell) {
  struct Case {
    VideoCard card;
    int width, height, cell_width, cell_height;
    FontKind font;
    Rgb fg, bg;  // of attribute 1Eh (70h on the monochrome cards: black on grey)
  };
  const Case cases[] = {
      {VideoCard::kVga, 720, 400, 9, 16, FontKind::kVga16, kYellow, kBlue},
      {VideoCard::kEga, 640, 350, 8, 14, FontKind::kRom14, kYellow, kBlue},
      {VideoCard::kCga, 640, 200, 8, 8, FontKind::kRom8, kYellow, kBlue},
      {VideoCard::kMcga, 640, 400, 8, 16, FontKind::kRom16, kYellow, kBlue},
      {VideoCard::kMda, 720, 350, 9, 14, FontKind::kRom14, kBlack, kGrey},
      {VideoCard::kHercules, 720, 350, 9, 14, FontKind::kRom14, kBlack, kGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(VideoCardName(c.card)));
    VideoMachine vm({c.card, SvgaChipset::kNone});
    const std::uint32_t text = Linear(vm.Bda8(bda::kVideoMode) == 7 ? 0xB000 : 0xB800, 0);
    const std::uint8_t attr = IsMonochrome(c.card) ? 0x70 : 0x1E;
    for (int i = 0; i < 3; ++i) vm.mem().Write8(text + 2 * i + 1, attr);
    vm.mem().Write8(text, 'A');
    vm.mem().Write8(text + 2, 0xC4);  // a line-drawing character
    vm.mem().Write8(text + 4, 0xB3);
    vm.Bios(0x0200, 0, 0, 0x0500);    // the cursor away from them
    const Frame f = vm.video().Render();
    ASSERT_EQ(f.width, c.width);
    ASSERT_EQ(f.height, c.height);
    ASSERT_EQ(f.cell_width, c.cell_width);
    ASSERT_EQ(f.cell_height, c.cell_height);
    EXPECT_EQ(f.PixelRgb(f.width - 1, f.height - 1), kBlack);  // a blank in grey on black
    const Font& font = host::BuiltInFonts().Get(c.font);
    for (int col = 0; col < 3; ++col) {
      const std::uint8_t ch = col == 0 ? 'A' : col == 1 ? 0xC4 : 0xB3;
      EXPECT_EQ(CellBits(f, 0, col, c.fg), GlyphBits(font, ch, c.cell_width, c.cell_height)) << int{ch};
    }
    EXPECT_EQ(f.PixelRgb(c.cell_width - 1, 0), c.bg);
  }
}

TEST(VideoRender, TheCursorAndBlinkingCharactersFollowTheClock) {
  VideoMachine vm;
  vm.mem().Write16(0xB8000, 0x8FDB);  // a blinking full block, white on black
  vm.Bios(0x0200, 0, 0, 0x0001);     // the cursor on the next cell
  Frame f = vm.video().Render();
  ASSERT_LT(vm.world.clock().Now(), kSecond * 8 / 70);  // both on in the first eight frames
  EXPECT_EQ(f.PixelRgb(4, 8), kWhite);
  EXPECT_EQ(f.PixelRgb(9 + 4, 13), kGrey);  // the underline cursor, lines 13 and 14
  EXPECT_EQ(f.PixelRgb(9 + 4, 12), kBlack);
  const std::uint64_t before = f.generation;
  vm.machine->Delay(1000 * 28 / 70);  // 28 frames: the cursor and the character off
  f = vm.video().Render();
  EXPECT_GT(f.generation, before);
  EXPECT_EQ(f.PixelRgb(4, 8), kBlack);
  EXPECT_EQ(f.PixelRgb(9 + 4, 13), kBlack);
  // With blinking off, bit 7 brightens the background instead.
  vm.Bios(0x1003, 0x0000);
  vm.mem().Write16(0xB8000, 0x8F20);
  EXPECT_EQ(vm.video().Render().PixelRgb(4, 8), (Rgb{0x55, 0x55, 0x55}));
}

TEST(VideoRender, TheStartAddressPicksWhatIsShown) {
  VideoMachine vm;
  vm.mem().Write8(Linear(0xB800, 160), 'Z');  // row 2
  vm.machine->Out16(0x3D4, 0x000C);
  vm.machine->Out16(0x3D4, 0x500D);  // start at character 80
  const Frame f = vm.Cells();
  EXPECT_EQ(f.cells[0], 'Z');
  EXPECT_EQ(f.cursor_row, -1);       // the cursor's row has scrolled off
  EXPECT_FALSE(f.cursor_visible);
}

TEST(VideoRender, PlanarPixelsGoThroughThePaletteRegistersAndTheDac) {
  VideoMachine vm;
  vm.SetMode(0x12);
  Machine& m = *vm.machine;
  // One pixel of colour 12 at (5, 3), write mode 2 as the picture code does.
  m.Out16(0x3CE, 0x0205);
  m.Out16(0x3CE, static_cast<std::uint16_t>((0x80 >> 5) << 8 | 0x08));
  vm.mem().Read8(Linear(0xA000, 3 * 80));
  vm.mem().Write8(Linear(0xA000, 3 * 80), 12);
  Frame f = vm.video().Render();
  EXPECT_EQ(f.Pixel(5, 3), 0x3C);  // palette register 12
  EXPECT_EQ(f.PixelRgb(5, 3), kLightRed);
  EXPECT_EQ(f.PixelRgb(4, 3), kBlack);
  // Palette register 12 to the brown of code 14h, DAC entry 14h to pure green.
  std::uint16_t seg = 0;
  ASSERT_EQ(m.DosAllocate(2, seg), 0);
  const std::uint8_t palette[17] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x14, 0x3D, 0x3E, 0x3F, 0};
  m.memory().CopyIn(Linear(seg, 0), palette, sizeof palette);
  vm.Bios(0x1002, 0, 0, 0, seg);
  EXPECT_EQ(vm.video().Render().PixelRgb(5, 3), kBrown);
  vm.Bios(0x1010, 0x0014, 0x3F00, 0x0000);
  EXPECT_EQ(vm.video().Render().PixelRgb(5, 3), (Rgb{0, 0xFF, 0}));
  // Panning by three pixels brings it to column 2.
  m.In8(0x3DA);
  m.Out8(0x3C0, 0x33);
  m.Out8(0x3C0, 3);
  f = vm.video().Render();
  EXPECT_EQ(f.PixelRgb(2, 3), (Rgb{0, 0xFF, 0}));
}

TEST(VideoRender, TheEgaShowsItsCodesAsItsDisplayTakesThem) {
  // Code 14h is brown at 350 lines, but light red at 200 lines where bit 4
  // is the intensity.
  for (std::uint8_t mode : {0x10, 0x0E}) {
    VideoMachine vm({VideoCard::kEga, SvgaChipset::kNone});
    vm.SetMode(mode);
    vm.Bios(0x1000, 0x1401);  // palette register 1 := 14h
    vm.machine->Out16(0x3C4, 0x0102);  // plane 0 only
    vm.mem().Write8(0xA0000, 0x80);
    EXPECT_EQ(vm.video().Render().PixelRgb(0, 0), mode == 0x10 ? kBrown : kLightRed) << int{mode};
  }
  // On a monochrome display bit 3 is the video and bit 4 the intensity.
  VideoMachine mono({VideoCard::kEgaMono, SvgaChipset::kNone});
  mono.SetMode(0x10);
  EXPECT_EQ(mono.Bda16(bda::kCrtcBase), 0x3B4);
  mono.Bios(0x1000, 0x0801);
  mono.machine->Out16(0x3C4, 0x0102);
  mono.mem().Write8(0xA0000, 0x80);
  EXPECT_EQ(mono.video().Render().PixelRgb(0, 0), kGrey);
}

TEST(VideoRender, ByteAPixelModesShowTheDac) {
  for (VideoCard card : {VideoCard::kVga, VideoCard::kMcga}) {
    VideoMachine vm({card, SvgaChipset::kNone});
    vm.SetMode(0x13);
    vm.Bios(0x1010, 0x00C8, 0x2A15, 0x3F00);  // entry 200: red 3Fh, green 2Ah, blue 15h
    vm.mem().Write8(Linear(0xA000, 199 * 320 + 319), 200);
    const Frame f = vm.video().Render();
    EXPECT_EQ(f.Pixel(319, 199), 200);
    EXPECT_EQ(f.PixelRgb(319, 199), (Rgb{0xFF, 0xAA, 0x55})) << VideoCardName(card);
  }
}

TEST(VideoRender, CgaAndHerculesPixelsComeFromTheirInterleavedRows) {
  // Mode 04h: pixel values 1-3 at (0..2, 1), the odd row 8 KB on.
  for (VideoCard card : {VideoCard::kCga, VideoCard::kVga, VideoCard::kEga, VideoCard::kMcga}) {
    VideoMachine vm({card, SvgaChipset::kNone});
    vm.SetMode(0x04);
    vm.mem().Write8(Linear(0xB800, 0x2000), 0x1B);  // 00 01 10 11
    const Frame f = vm.video().Render();
    EXPECT_EQ(f.PixelRgb(0, 1), kBlack) << VideoCardName(card);
    EXPECT_EQ(f.PixelRgb(1, 1), kLightCyan) << VideoCardName(card);
    EXPECT_EQ(f.PixelRgb(2, 1), kLightMagenta) << VideoCardName(card);
    EXPECT_EQ(f.PixelRgb(3, 1), kWhite) << VideoCardName(card);
    EXPECT_EQ(f.PixelRgb(1, 0), kBlack) << VideoCardName(card);
  }
  VideoMachine cga({VideoCard::kCga, SvgaChipset::kNone});
  cga.SetMode(0x06);
  cga.mem().Write8(Linear(0xB800, 0x2000 + 80), 0x02);  // x = 6 of row 3
  Frame f = cga.video().Render();
  EXPECT_EQ(f.PixelRgb(6, 3), kWhite);
  EXPECT_EQ(f.PixelRgb(7, 3), kBlack);

  // The Hercules graphics page: pixel (0, 5) at 2000h + 90.
  VideoMachine herc({VideoCard::kHercules, SvgaChipset::kNone});
  Machine& m = *herc.machine;
  m.Out8(0x3BF, 0x01);
  static constexpr std::uint8_t kGraphics[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
  for (int i = 0; i < 12; ++i) m.Out16(0x3B4, static_cast<std::uint16_t>(kGraphics[i] << 8 | i));
  m.Out8(0x3B8, 0x0A);
  herc.mem().Write8(Linear(0xB000, 0x2000 + 90), 0x80);
  f = herc.video().Render();
  EXPECT_FALSE(f.text);
  EXPECT_EQ(f.width, 720);
  EXPECT_EQ(f.height, 348);
  EXPECT_EQ(f.PixelRgb(0, 5), kGrey);
  EXPECT_EQ(f.PixelRgb(0, 4), kBlack);
  // Graphics stay off until the configuration switch allows them.
  m.Out8(0x3BF, 0x00);
  EXPECT_TRUE(herc.video().Render().text);
}

TEST(VideoRender, AMachineMadeWithoutFontsStillGivesCellsAndGraphics) {
  SimWorld world;
  Machine m(world.clock(), world, MachineConfig{});
  world.Attach(m);
  Frame f;
  m.video().Render(f, RenderDetail::kCellsOnly);
  EXPECT_EQ(f.cells[1], 0x07);
  // Text as pixels needs the fonts: asking without them is the maker's fault.
  EXPECT_THROW(m.video().Render(f, RenderDetail::kPixels), std::logic_error);
  Registers r;
  r.ax = 0x0013;
  m.Interrupt(0x10, r);
  EXPECT_NO_THROW(m.video().Render(f, RenderDetail::kPixels));
  EXPECT_EQ(f.width, 320);
}

TEST(VideoRender, TheChangeCounterMovesWithWhatIsShown) {
  VideoMachine vm;
  const std::uint64_t g0 = vm.video().generation();
  EXPECT_EQ(vm.video().generation(), g0);
  vm.mem().Write8(0xB8000, 'x');
  const std::uint64_t g1 = vm.video().generation();
  EXPECT_GT(g1, g0);
  vm.machine->Out16(0x3D4, 0x010C);
  EXPECT_GT(vm.video().generation(), g1);
  VideoMachine cga({VideoCard::kCga, SvgaChipset::kNone});  // its memory reached directly
  const std::uint64_t c0 = cga.video().generation();
  cga.mem().Write8(0xB8000, 'x');
  EXPECT_GT(cga.video().generation(), c0);
}

// The time from one start of vertical retrace to the next, polling the
// input status port as a program waiting for retrace does.
Nanos RetracePeriod(VideoMachine& vm, std::uint16_t port, std::uint8_t bit, bool active_high) {
  Machine& m = *vm.machine;
  auto in_retrace = [&] { return ((m.In8(port) & bit) != 0) == active_high; };
  while (in_retrace()) {}
  while (!in_retrace()) {}
  const Nanos start = vm.world.clock().Now();
  while (in_retrace()) {}
  while (!in_retrace()) {}
  return vm.world.clock().Now() - start;
}

TEST(VideoRender, RetraceComesOncePerFrameOnTheMachinesClock) {
  struct Case {
    VideoCard card;
    std::uint8_t mode;
    std::uint16_t port;
    std::uint8_t bit;
    bool active_high;
    int hz;
  };
  const Case cases[] = {
      {VideoCard::kVga, 0x03, 0x3DA, 0x08, true, 70},  {VideoCard::kVga, 0x12, 0x3DA, 0x08, true, 60},
      {VideoCard::kEga, 0x10, 0x3DA, 0x08, true, 60},  {VideoCard::kCga, 0x03, 0x3DA, 0x08, true, 60},
      {VideoCard::kHercules, 0x07, 0x3BA, 0x80, false, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(VideoCardName(c.card)) + " mode " + std::to_string(c.mode));
    VideoMachine vm({c.card, SvgaChipset::kNone});
    vm.SetMode(c.mode);
    const Nanos period = RetracePeriod(vm, c.port, c.bit, c.active_high);
    EXPECT_NEAR(static_cast<double>(period), 1e9 / c.hz, 5e4);
  }
}

}  // namespace
}  // namespace pc

namespace pc {
namespace {

TEST(ScreenKitHercules, SwitchesTheCardToItsGraphicsPageAndBack) {
  test::VideoMachine vm({VideoCard::kInColor, SvgaChipset::kNone});
  ScreenKit kit(*vm.machine);
  EXPECT_EQ(kit.startup_mode(), 7);
  kit.WriteAt("text", 1, 1, 0x07);
  kit.HerculesGraphics();
  vm.mem().Write8(0xB0000, 0xC0);  // the first two pixels of row 0
  Frame f = vm.video().Render();
  ASSERT_FALSE(f.text);
  EXPECT_EQ(f.width, 720);
  EXPECT_EQ(f.height, 348);
  EXPECT_EQ(f.PixelRgb(1, 0), (Rgb{0xFF, 0xFF, 0xFF}));  // the InColor's white
  EXPECT_EQ(f.PixelRgb(2, 0), (Rgb{0, 0, 0}));
  kit.HerculesText();
  vm.mem().Write8(0xB0000, 't');
  f = vm.Cells();
  ASSERT_TRUE(f.text);
  EXPECT_EQ(f.columns, 80);
  EXPECT_EQ(f.rows, 25);
  EXPECT_EQ(f.cell_height, 14);
  EXPECT_EQ(kit.ReadAt(1, 1, 4), "text");
  EXPECT_EQ(vm.Bda8(bda::kVideoMode), 7);  // the BIOS never knew
}

}  // namespace
}  // namespace pc
