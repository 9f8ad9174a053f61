// The BIOS video service of every card: the modes it knows and what it
// records of them, the cursor, and the information calls.
#include <gtest/gtest.h>

#include "pc/kit/adapter_detection.h"
#include "video_machine.h"

namespace pc {
namespace {

using test::VideoMachine;

// Drives the video BIOS of simulated cards and checks what it leaves behind. Most tests walk a
// table of cases, building a new machine for each so that no state carries over, then call the
// BIOS through Bios or SetMode. Results are read back from the BIOS data area, the returned
// registers, the CRT controller's ports or the rendered cells, so that these views must agree. The
// last test runs adapter detection on machines built the same way. Card builds the configuration,
// with no SVGA chipset unless one is given.
constexpr VideoConfig Card(VideoCard c, SvgaChipset s = SvgaChipset::kNone) { return {c, s}; }

// No mode is set here: everything checked is the state the machine has right after it is built.
TEST(VideoBios, PowersOnInTheCardsTextModeWithTheBiosDataAreaFilledIn) {
  struct Case {
    VideoCard card;
    std::uint8_t mode;
    std::uint16_t crtc;
    std::uint8_t rows_minus_one;  // kept by EGA-class BIOSes only
    // Bits 4 and 5 of the equipment word, the initial video mode: 20h is 80-column colour, 30h
    // monochrome. The check masks off the other bits.
    std::uint16_t equipment_video;
  };
  const Case cases[] = {
      {VideoCard::kCga, 3, 0x3D4, 0, 0x20},      {VideoCard::kMcga, 3, 0x3D4, 24, 0x20},
      {VideoCard::kEga, 3, 0x3D4, 24, 0x20},     {VideoCard::kEgaMono, 7, 0x3B4, 24, 0x30},
      {VideoCard::kVga, 3, 0x3D4, 24, 0x20},     {VideoCard::kMda, 7, 0x3B4, 0, 0x30},
      {VideoCard::kHercules, 7, 0x3B4, 0, 0x30}, {VideoCard::kInColor, 7, 0x3B4, 0, 0x30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(VideoCardName(c.card)));
    VideoMachine vm(Card(c.card));
    EXPECT_EQ(vm.Bda8(bda::kVideoMode), c.mode);
    EXPECT_EQ(vm.Bda16(bda::kColumns), 80);
    EXPECT_EQ(vm.Bda16(bda::kCrtcBase), c.crtc);
    EXPECT_EQ(vm.Bda8(bda::kRowsMinusOne), c.rows_minus_one);
    EXPECT_EQ(vm.Bda16(bda::kEquipment) & 0x30, c.equipment_video);
    // A blank grey screen.
    const Frame f = vm.Cells();
    // Stops the test here if the frame is not text, as the cell checks below would then mean
    // nothing.
    ASSERT_TRUE(f.text);
    EXPECT_EQ(f.columns, 80);
    EXPECT_EQ(f.rows, 25);
    // Cells alternate character and attribute: byte 0 is the first character, byte 1 its
    // attribute, 07h for grey on black.
    EXPECT_EQ(f.cells[0], ' ');
    EXPECT_EQ(f.cells[1], 0x07);
    EXPECT_EQ(f.mono, c.mode == 7);
  }
}

// Every mode of every card: the geometry of the frame and what the BIOS
// data area says.
TEST(VideoBios, EachModeHasItsGeometry) {
  // Width and height are pixels of the frame, columns and rows are characters. VGA mode 3 is 720
  // by 400: 80 cells 9 wide and 25 cells 16 high. EGA's 350 lines are 25 cells of 14.
  struct Case {
    VideoConfig video;
    std::uint8_t mode;
    int width, height;
    bool text;
    int columns, rows;
  };
  const Case cases[] = {
      {Card(VideoCard::kCga), 0x01, 320, 200, true, 40, 25},
      {Card(VideoCard::kCga), 0x03, 640, 200, true, 80, 25},
      {Card(VideoCard::kCga), 0x04, 320, 200, false, 40, 25},
      {Card(VideoCard::kCga), 0x06, 640, 200, false, 80, 25},
      {Card(VideoCard::kMcga), 0x03, 640, 400, true, 80, 25},
      {Card(VideoCard::kMcga), 0x11, 640, 480, false, 80, 30},
      {Card(VideoCard::kMcga), 0x13, 320, 200, false, 40, 25},
      {Card(VideoCard::kEga), 0x03, 640, 350, true, 80, 25},
      {Card(VideoCard::kEga), 0x0D, 320, 200, false, 40, 25},
      {Card(VideoCard::kEga), 0x0E, 640, 200, false, 80, 25},
      {Card(VideoCard::kEga), 0x10, 640, 350, false, 80, 25},
      {Card(VideoCard::kEgaMono), 0x0F, 640, 350, false, 80, 25},
      {Card(VideoCard::kEgaMono), 0x07, 720, 350, true, 80, 25},
      {Card(VideoCard::kVga), 0x00, 360, 400, true, 40, 25},
      {Card(VideoCard::kVga), 0x03, 720, 400, true, 80, 25},
      {Card(VideoCard::kVga), 0x05, 320, 200, false, 40, 25},
      {Card(VideoCard::kVga), 0x07, 720, 400, true, 80, 25},
      {Card(VideoCard::kVga), 0x11, 640, 480, false, 80, 30},
      {Card(VideoCard::kVga), 0x12, 640, 480, false, 80, 30},
      {Card(VideoCard::kVga), 0x13, 320, 200, false, 40, 25},
      {Card(VideoCard::kMda), 0x07, 720, 350, true, 80, 25},
  };
  for (const Case& c : cases) {
    // The mode appears in decimal in this trace: mode 13h reads as "mode 19".
    SCOPED_TRACE(std::string(VideoCardName(c.video.card)) + " mode " + std::to_string(c.mode));
    VideoMachine vm(c.video);
    vm.SetMode(c.mode);
    EXPECT_EQ(vm.Bda8(bda::kVideoMode), c.mode);
    EXPECT_EQ(vm.Bda16(bda::kColumns), c.columns);
    const Frame f = vm.Cells();
    EXPECT_EQ(f.mode, c.mode);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.text, c.text);
    // Rows are compared for text frames only; columns are checked in graphics modes too, through
    // the BIOS data area and the call below.
    if (c.text) {
      EXPECT_EQ(f.rows, c.rows);
    }
    // Function 0Fh returns the mode in AL and the columns in AH, so mode 01h gives 2801h.
    const Registers r = vm.Bios(0x0F00);
    EXPECT_EQ(r.ax & 0xFF, c.mode);
    EXPECT_EQ(r.ax >> 8, c.columns);
  }
}

// A mode that is accepted clears the screen, so a character written beforehand and still there
// afterwards shows that the refused call did not touch video memory either.
TEST(VideoBios, AModeTheCardDoesNotKnowChangesNothing) {
  struct Case {
    VideoCard card;
    std::uint8_t mode;
  };
  // Whether a mode is known depends on the card: 12h and 13h are refused by the EGA here though
  // the VGA accepts both.
  const Case cases[] = {{VideoCard::kCga, 0x07}, {VideoCard::kCga, 0x13}, {VideoCard::kMda, 0x03},
                        {VideoCard::kEga, 0x12}, {VideoCard::kEga, 0x13}, {VideoCard::kMcga, 0x12},
                        {VideoCard::kVga, 0x2E}, {VideoCard::kHercules, 0x06}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(VideoCardName(c.card)) + " mode " + std::to_string(c.mode));
    VideoMachine vm(Card(c.card));
    const std::uint8_t before = vm.Bda8(bda::kVideoMode);
    // The first cell of the power-on screen, at B000h when the card started in mode 7 and at B800h
    // otherwise.
    vm.mem().Write8(Linear(before == 7 ? 0xB000 : 0xB800, 0), 'K');
    vm.SetMode(c.mode);
    EXPECT_EQ(vm.Bda8(bda::kVideoMode), before);
    EXPECT_EQ(vm.Cells().cells[0], 'K');
  }
}

TEST(VideoBios, BitSevenOfTheModeKeepsVideoMemory) {
  VideoMachine vm;
  vm.mem().Write8(0xB8000, 'K');
  // 83h is mode 03h with bit 7 set, the request not to clear memory.
  vm.SetMode(0x83);
  EXPECT_EQ(vm.mem().Read8(0xB8000), 'K');
  EXPECT_EQ(vm.Bios(0x0F00).ax & 0xFF, 0x83);  // the EGA-class BIOS reports the flag
  // The same mode without the bit clears the screen to spaces, which shows that the flag made the
  // difference above.
  vm.SetMode(0x03);
  EXPECT_EQ(vm.mem().Read8(0xB8000), ' ');
}

TEST(VideoBios, CursorPositionAndShapeReachTheCrtController) {
  for (VideoCard card : {VideoCard::kCga, VideoCard::kVga, VideoCard::kEga, VideoCard::kMda}) {
    SCOPED_TRACE(std::string(VideoCardName(card)));
    VideoMachine vm(Card(card));
    vm.Bios(0x0200, 0x0000, 0, 0x0A14);  // row 10, column 20
    vm.Bios(0x0100, 0, 0x0007);          // lines 0 to 7
    const Registers r = vm.Bios(0x0300);
    EXPECT_EQ(r.dx, 0x0A14);
    EXPECT_EQ(r.cx, 0x0007);
    // The base is 3D4h on colour cards and 3B4h on monochrome ones. The index goes to the base
    // port and the value is read one port higher, so each register has to be selected before it is
    // read.
    const std::uint16_t crtc = vm.Bda16(bda::kCrtcBase);
    vm.machine->Out8(crtc, 0x0E);
    const int high = vm.machine->In8(crtc + 1);
    vm.machine->Out8(crtc, 0x0F);
    const int low = vm.machine->In8(crtc + 1);
    // Registers 0Eh and 0Fh hold the high and low byte of a position counted in characters, not
    // bytes: 10 * 80 + 20 = 820, or 0334h.
    EXPECT_EQ((high << 8) | low, 10 * 80 + 20);
    const Frame f = vm.Cells();
    EXPECT_TRUE(f.cursor_visible);
    EXPECT_EQ(f.cursor_row, 10);
    EXPECT_EQ(f.cursor_column, 20);
    // A page other than the one shown moves no cursor.
    vm.Bios(0x0200, 0x0100, 0, 0x0000);
    // BH was 1 in that call, so only page 1's stored position changed and the shown cursor is
    // still on row 10.
    EXPECT_EQ(vm.Cells().cursor_row, 10);
  }
}

TEST(VideoBios, TallCellsScaleACgaCursorShape) {
  // 06h-07h, the normal cursor: the underline two lines above the bottom of
  // a 16-line (VGA) or 14-line (EGA) cell; 20h hides it.
  VideoMachine vga;
  vga.Bios(0x0100, 0, 0x0607);
  Frame f = vga.Cells();
  // Lines count from 0, so the cell's last line is 15 and the cursor leaves it free.
  EXPECT_EQ(f.cursor_start, 13);
  EXPECT_EQ(f.cursor_end, 14);
  vga.Bios(0x0100, 0, 0x0407);  // the lower half
  f = vga.Cells();
  EXPECT_EQ(f.cursor_start, 8);
  EXPECT_EQ(f.cursor_end, 14);
  EXPECT_EQ(vga.Bios(0x0300).cx, 0x0407);  // the BIOS reports what it was given
  vga.Bios(0x0100, 0, 0x2000);
  EXPECT_FALSE(vga.Cells().cursor_visible);

  VideoMachine ega(Card(VideoCard::kEga));
  ega.Bios(0x0100, 0, 0x0607);
  f = ega.Cells();
  EXPECT_EQ(f.cursor_start, 11);
  EXPECT_EQ(f.cursor_end, 12);

  VideoMachine cga(Card(VideoCard::kCga));  // 8-line cells: as given
  cga.Bios(0x0100, 0, 0x0607);
  f = cga.Cells();
  EXPECT_EQ(f.cursor_start, 6);
  EXPECT_EQ(f.cursor_end, 7);
}

TEST(VideoBios, InformationCallsAnswerOnlyOnCardsThatHaveThem) {
  struct Case {
    VideoConfig video;
    int display_code;  // AX=1A00h: BL, or -1 when AL does not come back 1Ah
    int ega_bx;        // AH=12h BL=10h: BX, or -1 when BL stays 10h
  };
  // For BX of the EGA call, BH is 0 for colour and 1 for monochrome, and BL gives the memory, 0
  // for 64K and 3 for 256K. Zero is therefore a real answer, which is why -1 marks the cards that
  // give none.
  const Case cases[] = {
      {Card(VideoCard::kCga), -1, -1},        {Card(VideoCard::kMda), -1, -1},
      {Card(VideoCard::kHercules), -1, -1},   {Card(VideoCard::kMcga), 0x0C, -1},
      {Card(VideoCard::kEga), -1, 0x0003},    {Card(VideoCard::kEga64), -1, 0x0000},
      {Card(VideoCard::kEgaMono), -1, 0x0103}, {Card(VideoCard::kVga), 0x08, 0x0003},
      {Card(VideoCard::kVga, SvgaChipset::kTseng), 0x08, 0x0003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(VideoCardName(c.video.card)));
    VideoMachine vm(c.video);
    // BX goes in as 1234h so that a card without the call can be seen to hand it back untouched.
    Registers r = vm.Bios(0x1A00, 0x1234);
    if (c.display_code < 0) {
      EXPECT_EQ(r.ax, 0x1A00);
      EXPECT_EQ(r.bx, 0x1234);
    } else {
      EXPECT_EQ(r.ax & 0xFF, 0x1A);
      EXPECT_EQ(r.bx, c.display_code);
    }
    // BL = 10h selects the EGA information call; a BIOS without it leaves BX at 0010h.
    r = vm.Bios(0x1200, 0x0010);
    EXPECT_EQ(r.bx, c.ega_bx < 0 ? 0x0010 : c.ega_bx);
  }
}

// Detection as a DOS graphics library does it, from every card the host
// options name.
TEST(AdapterDetection, FindsTheClassOfEveryCard) {
  struct Case {
    VideoConfig video;
    int adapter_class;
    // 0 for a card that is not a Hercules, otherwise 1 to 3 by model.
    int hercules_model;
  };
  // An SVGA chipset does not change the class: the VGA with one is still 9. The three Hercules
  // cards share class 7 and are told apart only by the model.
  const Case cases[] = {
      {Card(VideoCard::kCga), 1, 0},          {Card(VideoCard::kMcga), 2, 0},
      {Card(VideoCard::kEga), 3, 0},          {Card(VideoCard::kEga64), 4, 0},
      {Card(VideoCard::kEgaMono), 5, 0},      {Card(VideoCard::kVga), 9, 0},
      {Card(VideoCard::kVga, SvgaChipset::kEverex), 9, 0},
      {Card(VideoCard::kMda), -2, 0},         {Card(VideoCard::kHercules), 7, 1},
      {Card(VideoCard::kHerculesPlus), 7, 2}, {Card(VideoCard::kInColor), 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(VideoCardName(c.video.card)));
    VideoMachine vm(c.video);
    // Detection is given the machine alone, not the configuration it was built from.
    EXPECT_EQ(DetectAdapterClass(*vm.machine), c.adapter_class);
    // Asked of every card, not just those of class 7, so it must also return 0 where there is no
    // Hercules.
    EXPECT_EQ(HerculesModel(*vm.machine), c.hercules_model);
  }
}

}  // namespace
}  // namespace pc
