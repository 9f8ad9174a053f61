// The mode a picture gets on each adapter, the lasting changes of the
// adapter class, the chipsets' extended mode calls and the scaling flags.
#include <gtest/gtest.h>

#include <set>

#include "pc/video/svga_families.h"
#include "video_rig.h"

namespace vanto::test {
namespace {

using Writer = RowWriterHook;
// A row writer is held in the video state as a pointer to a member function of VideoOutput, so a
// test can compare the one a mode choice left there with the one it expects. These short names
// keep each table row below to a line or two.
constexpr Writer kPlanar = &VideoOutput::PlanarRows;
constexpr Writer kLinear = &VideoOutput::LinearRows;
constexpr Writer kBanked = &VideoOutput::BankedRows;
constexpr Writer kCga4 = &VideoOutput::Cga4Rows;
constexpr Writer kCga2 = &VideoOutput::Cga2Rows;
constexpr Writer kMcga2 = &VideoOutput::Mcga2Rows;
constexpr Writer kHerc = &VideoOutput::HerculesRows;

// One call of ChooseVideoMode: the state it starts from, the picture's size, then the state it
// must leave. The rows fill the fields by position, so a new or moved field means changing every
// row.
struct ModeCase {
  const char* what;
  std::int16_t adapterClass;
  Chipset chipset;
  // A lower number allows a larger extended mode: on the Tseng an 800x600 picture gets 640x480
  // with 3 and 800x600 with 2.
  std::uint8_t max;
  // Whether the EGA table may use mode 12h. With it off, a 640x480 picture on class 3 gets mode
  // 10h and 350 lines; with it on, 12h and 480 lines.
  bool vga480;
  std::uint16_t w, h;
  // Expected:
  std::uint16_t mode;  // for SVGA choices, the chipset's mode number
  // bytesPerRow is counted in the units of the display start, not in plain bytes for each mode:
  // mode 13h has 320 / 4 = 80, a planar row of 640 pixels 640 / 8 = 80, and an 800 wide banked
  // mode 800 / 4 = 200.
  std::uint16_t screenW, screenH, colours, bytesPerRow;
  bool svga;
  Writer writer;
  // The choice itself can change the class. A VGA that falls back to the EGA table goes from 9 to
  // 3 and gains vga480, and an MCGA that shows a 320x200 picture goes from 2 to 9.
  std::int16_t classAfter;
  bool vga480After;
};

constexpr auto N = Chipset::kNone;
constexpr auto kTseng = Chipset::kTsengLabs;
constexpr auto kPara = Chipset::kParadise;
// Hercules graphics has no BIOS mode number, so this is a marker of the program's own; entering
// the mode makes no BIOS call with it.
constexpr std::uint16_t kHercMode = bios_mode::kHerculesGraphics;

// Many rows sit one step either side of a bound. 320x200 on a plain VGA is mode 13h, but 321x200
// is one column too wide, so the class becomes 3 and the EGA table answers with 0Eh. On an EGA a
// width of 300 still gets 0Dh, while 320 already gets 10h. The colours column is what the state
// records, which is 16 even for the CGA, MCGA and Hercules modes that show only two or four.
const ModeCase kModeCases[] = {
    // VGA without extended modes.
    {"vga 320x200", 9, N, 5, false, 320, 200, 0x13, 320, 200, 256, 80, false, kLinear, 9, false},
    {"vga 321x200 falls back", 9, N, 5, false, 321, 200, 0x0E, 640, 200, 16, 80, false, kPlanar, 3, true},
    {"vga 640x480 falls back", 9, N, 5, false, 640, 480, 0x12, 640, 480, 16, 80, false, kPlanar, 3, true},
    // EGA family.
    {"ega 256x192", 3, N, 5, false, 256, 192, 0x0D, 320, 200, 16, 40, false, kPlanar, 3, false},
    {"ega 300x200", 3, N, 5, false, 300, 200, 0x0D, 320, 200, 16, 40, false, kPlanar, 3, false},
    {"ega 320x200", 3, N, 5, false, 320, 200, 0x10, 640, 350, 16, 80, false, kPlanar, 3, false},
    {"ega 640x200", 3, N, 5, false, 640, 200, 0x0E, 640, 200, 16, 80, false, kPlanar, 3, false},
    {"ega 640x480", 3, N, 5, false, 640, 480, 0x10, 640, 350, 16, 80, false, kPlanar, 3, false},
    {"ega 640x480 Vga480", 3, N, 5, true, 640, 480, 0x12, 640, 480, 16, 80, false, kPlanar, 3, true},
    {"ega 640x350 Vga480", 3, N, 5, true, 640, 350, 0x10, 640, 350, 16, 80, false, kPlanar, 3, true},
    {"ega64 256x192", 4, N, 5, false, 256, 192, 0x0D, 320, 200, 16, 40, false, kPlanar, 4, false},
    {"egamono 640x480", 5, N, 5, false, 640, 480, 0x10, 640, 350, 16, 80, false, kPlanar, 5, false},
    // CGA: only the width counts.
    {"cga 321x100", 1, N, 5, false, 321, 100, 0x06, 640, 200, 16, 80, false, kCga2, 1, false},
    {"cga 320x400", 1, N, 5, false, 320, 400, 0x05, 320, 200, 16, 80, false, kCga4, 1, false},
    // MCGA.
    {"mcga 640x480", 2, N, 5, false, 640, 480, 0x11, 640, 480, 16, 80, false, kMcga2, 2, false},
    {"mcga 321x200", 2, N, 5, false, 321, 200, 0x11, 640, 480, 16, 80, false, kMcga2, 2, false},
    {"mcga 320x200 becomes vga", 2, N, 5, false, 320, 200, 0x13, 320, 200, 256, 80, false, kLinear, 9, false},
    // Hercules.
    {"hercules", 7, N, 5, false, 1024, 768, kHercMode, 720, 350, 16, 80, false, kHerc, 7, false},
    // SVGA.
    // The screen recorded is the mode's own (Tseng's smallest is 640x350,
    // neither Tseng nor Paradise has a 256-colour 1024x768 on its common
    // card, Chips & Technologies nothing above 640x480, Everex one mode),
    // and a row of it in the display start's four-byte units.
    {"tseng 640x350", 9, kTseng, 3, false, 640, 350, 0x2D, 640, 350, 256, 160, true, kBanked, 9, false},
    {"tseng 640x351", 9, kTseng, 3, false, 640, 351, 0x2E, 640, 480, 256, 160, true, kBanked, 9, false},
    {"tseng 800x600 max 3", 9, kTseng, 3, false, 800, 600, 0x2E, 640, 480, 256, 160, true, kBanked, 9, false},
    {"tseng 800x600 max 2", 9, kTseng, 2, false, 800, 600, 0x30, 800, 600, 256, 200, true, kBanked, 9, false},
    {"tseng 1024x768 max 1", 9, kTseng, 1, false, 1024, 768, 0x30, 800, 600, 256, 200, true, kBanked, 9, false},
    {"paradise 1024x768 max 1", 9, kPara, 1, false, 1024, 768, 0x58, 800, 600, 256, 200, true, kBanked, 9, false},
    {"paradise 1024x768 max 2", 9, kPara, 2, false, 1024, 768, 0x58, 800, 600, 256, 200, true, kBanked, 9, false},
    {"trident 800x600 max 2", 9, Chipset::kTrident, 2, false, 800, 600, 0x5E, 800, 600, 256, 200, true, kBanked, 9,
     false},
    {"trident 1024x768 max 1", 9, Chipset::kTrident, 1, false, 1024, 768, 0x5F, 1024, 768, 16, 256, true, kBanked, 9,
     false},
    {"ct 800x600 max 2", 9, Chipset::kChipsTech, 2, false, 800, 600, 0x79, 640, 480, 256, 160, true, kBanked, 9,
     false},
    {"ct 640x400", 9, Chipset::kChipsTech, 3, false, 640, 400, 0x78, 640, 400, 256, 160, true, kBanked, 9, false},
    {"everex 640x480 max 3", 9, Chipset::kEverex, 3, false, 640, 480, 0x14, 640, 400, 256, 160, true, kBanked, 9,
     false},
    {"paradise 1024x768 max 4", 9, kPara, 4, false, 1024, 768, 0x12, 640, 480, 16, 80, false, kPlanar, 3, true},
    {"paradise 1024x768 max 5", 9, kPara, 5, false, 1024, 768, 0x12, 640, 480, 16, 80, false, kPlanar, 3, true},
    {"paradise 640x400", 9, kPara, 3, false, 640, 400, 0x5E, 640, 400, 256, 160, true, kBanked, 9, false},
    {"paradise 640x401", 9, kPara, 3, false, 640, 401, 0x5F, 640, 480, 256, 160, true, kBanked, 9, false},
    {"paradise 641x200", 9, kPara, 5, false, 641, 200, 0x5E, 640, 400, 256, 160, true, kBanked, 9, false},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModeCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.what; }

// The fixture holds nothing but the parameter. Each case builds its own rig, because a choice can
// change the adapter class and that change would leak into the next case.
class ModeChoice : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeChoice, RecordsTheModeItsGeometryAndItsWriter) {
  const ModeCase& c = GetParam();
  VideoRig rig;
  rig.Configure(c.adapterClass, c.chipset, c.max);
  // Configure is not given this flag, so it is set by hand, and before the choice, which both
  // reads it and may set it.
  rig.state().vga480 = c.vga480;
  rig.video->ChooseVideoMode(c.w, c.h);
  const VideoState& s = rig.state();
  EXPECT_EQ(s.biosMode, c.mode);
  EXPECT_EQ(s.screenWidth, c.screenW);
  EXPECT_EQ(s.screenHeight, c.screenH);
  EXPECT_EQ(s.colours, c.colours);
  EXPECT_EQ(s.bytesPerRow, c.bytesPerRow);
  EXPECT_EQ(s.svga, c.svga);
  // Compared inside EXPECT_TRUE so that GoogleTest has no pointer to member to print; a failure
  // says only that the writers differ.
  EXPECT_TRUE(s.rowWriter == c.writer);
  EXPECT_EQ(s.adapterClass, c.classAfter);
  EXPECT_EQ(s.vga480, c.vga480After);
}

INSTANTIATE_TEST_SUITE_P(EveryBranch, ModeChoice, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) {
                           // A test name may hold only letters, digits and underscores, so "vga
                           // 320x200" becomes "vga_320x200". Names must also be unique, so two
                           // labels may not differ in punctuation alone.
                           std::string name = info.param.what;
                           // The cast in the loop matters because isalnum is undefined for a
                           // negative char.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(ModeChoiceRun, ClassChangesLastForTheRestOfTheRun) {
  // One rig serves the whole test on purpose: what is checked is the state that one choice hands
  // on to the next.
  VideoRig rig;
  VideoOutput& v = *rig.video;
  // A VGA that fell back once keeps the EGA table: a small picture then
  // gets mode 10h, not 13h.
  rig.Configure(adapter::kVga);
  v.ChooseVideoMode(321, 200);
  v.ChooseVideoMode(320, 200);
  EXPECT_EQ(rig.state().biosMode, 0x10);
  EXPECT_EQ(rig.state().adapterClass, adapter::kEga);
  // An MCGA that has shown a small picture is a VGA from then on, and a
  // large picture then falls back to the EGA table instead of mode 11h.
  rig.Configure(adapter::kMcga);
  // Cleared so that the fall-back earlier in this test cannot account for mode 12h below; the flag
  // has to be set again by the fall-back from this picture.
  rig.state().vga480 = false;
  v.ChooseVideoMode(320, 200);
  // By now the class is 9, so 640x480 finds no fitting VGA mode without a chipset, drops to class
  // 3 with vga480 on, and gets 12h. A machine still of class 2 would have given 11h.
  v.ChooseVideoMode(640, 480);
  EXPECT_EQ(rig.state().biosMode, 0x12);
  EXPECT_EQ(rig.state().adapterClass, adapter::kEga);
  // A fresh mode choice clears what the previous picture left.
  rig.Configure(adapter::kVga, Chipset::kParadise, svga_max::k1024x768);
  // This takes an extended mode of 256 colours and the small picture after it takes 13h, also of
  // 256, so svga is the flag that tells the two apart.
  v.ChooseVideoMode(1024, 768);
  v.ChooseVideoMode(100, 100);
  EXPECT_FALSE(rig.state().svga);
  EXPECT_EQ(rig.state().colours, 256);
}

TEST(ModeChoiceRun, UnhandledAdapterClassEndsTheProgramWithCode1) {
  // The handled classes are 1 to 5, 7 and 9; these are the gaps between them, the number on either
  // side and a negative one.
  for (std::int16_t c : {0, 6, 8, 10, -2}) {
    VideoRig rig;
    rig.Configure(c);
    try {
      rig.video->ChooseVideoMode(320, 200);
      // Reached only if the choice returned. A try block is used instead of EXPECT_THROW because
      // the exit code in the exception is checked too.
      ADD_FAILURE() << "class " << c << " went on";
    } catch (const pc::ProgramEnd& end) {
      EXPECT_EQ(end.code, 1);
    }
    EXPECT_NE(rig.kit.ReadAt(1, 1, 80).find("Unsupported video type detected - aborting"), std::string::npos);
    // Each way into a picture has to refuse the class by itself, since the choice that threw above
    // cannot be relied on to have stopped the caller.
    for (auto enter : {&VideoOutput::EnterPictureMode, &VideoOutput::EnterRlePictureMode})
      EXPECT_THROW(((*rig.video).*enter)(), pc::ProgramEnd);
    EXPECT_TRUE(rig.bios.empty());  // no mode was set first
  }
}

// --- The chipsets' extended modes ---------------------------------------------------------

struct ChipsetCase {
  Chipset chipset;
  // AX and BX for heights 768, 600, 480 and 400.
  std::uint16_t ax[4], bx[4];
};

// Everex and Video 7 keep AX the same and put the mode in BX; the others put the mode in AX and
// must leave BX at 0. Paradise and Tseng repeat their 800x600 number for 768 lines, as they have
// nothing larger here, and Chips & Technologies uses its 640x480 number for the three upper bands.
const ChipsetCase kChipsetCases[] = {
    {Chipset::kEverex, {0x70, 0x70, 0x70, 0x70}, {0x14, 0x14, 0x14, 0x14}},
    {Chipset::kAtiWonder, {0x65, 0x63, 0x62, 0x61}, {0, 0, 0, 0}},
    {Chipset::kTrident, {0x5F, 0x5E, 0x5D, 0x5C}, {0, 0, 0, 0}},
    {Chipset::kVideo7, {0x6F05, 0x6F05, 0x6F05, 0x6F05}, {0x65, 0x69, 0x67, 0x66}},
    {Chipset::kChipsTech, {0x79, 0x79, 0x79, 0x78}, {0, 0, 0, 0}},
    {Chipset::kParadise, {0x58, 0x58, 0x5F, 0x5E}, {0, 0, 0, 0}},
    {Chipset::kTsengLabs, {0x30, 0x30, 0x2E, 0x2D}, {0, 0, 0, 0}},
};

TEST(SetChipsetMode, EachChipsetAndHeightBandMakesItsCall) {
  for (const ChipsetCase& c : kChipsetCases) {
    const std::uint16_t heights[4] = {768, 600, 480, 400};
    for (int band = 0; band < 4; ++band) {
      SCOPED_TRACE(testing::Message() << "chipset " << int(c.chipset) << " height " << heights[band]);
      VideoRig rig;
      rig.Configure(adapter::kVga, c.chipset);
      rig.state().screenHeight = heights[band];
      // Stands for a bank left selected by an earlier picture, so that the 255 checked below can
      // only come from the mode call.
      rig.state().currentBank = 3;
      rig.video->SetChipsetMode();
      // An ASSERT, because the lines below index the first call and would read past the end of an
      // empty list.
      ASSERT_EQ(rig.bios.size(), 1u);
      EXPECT_EQ(rig.bios[0].regs.ax, c.ax[band]);
      EXPECT_EQ(rig.bios[0].regs.bx, c.bx[band]);
      EXPECT_EQ(rig.state().currentBank, 255);
    }
  }
  // The band edges: 610 is the 800x600 band, 500 the 640x480 one, 410 the
  // 640x400 one.
  const std::pair<std::uint16_t, std::uint16_t> edges[] = {{611, 0x65}, {610, 0x63}, {501, 0x63},
                                                           {500, 0x62}, {411, 0x62}, {410, 0x61}};
  // The ATI serves here because it has a different number in each of the four bands; on the
  // Paradise the edge between 611 and 610 would not show, both sides being 58h.
  for (auto [height, mode] : edges) {
    VideoRig rig;
    rig.Configure(adapter::kVga, Chipset::kAtiWonder);
    rig.state().screenHeight = height;
    rig.video->SetChipsetMode();
    EXPECT_EQ(rig.bios.at(0).regs.ax, mode) << height;
  }
  // Without a chipset there is no extended mode to ask for, so the BIOS must not be called.
  VideoRig none;
  none.Configure(adapter::kVga);
  none.video->SetChipsetMode();
  EXPECT_TRUE(none.bios.empty());
}

// The families the setter offers and the host's options name are the
// chipsets the picture code drives, each once.
TEST(ChipsetTable, DrivesEveryFamilyOfTheNameListOnce) {
  std::set<std::uint8_t> driven;
  // Taken by reference, since the address of the entry is compared below and a copy would have
  // another.
  for (const ChipsetDriver& d : ChipsetDrivers()) {
    const auto number = static_cast<std::uint8_t>(d.number);
    // insert reports false for a number already in the set, which is how a second driver for the
    // same chipset is caught.
    EXPECT_TRUE(driven.insert(number).second) << "chipset " << int(number) << " twice";
    EXPECT_EQ(FindChipset(number), &d);
  }
  std::set<std::uint8_t> named;
  // The kNone entry is left out because it has no driver; FindChipset must give null for its
  // number, 0.
  for (const pc::SvgaFamily& f : pc::kSvgaFamilies)
    if (f.chipset != pc::SvgaChipset::kNone) named.insert(static_cast<std::uint8_t>(f.chipset));
  // Comparing whole sets catches a mismatch both ways: a family named but not driven, and one
  // driven but not named.
  EXPECT_EQ(driven, named);
  EXPECT_EQ(FindChipset(0), nullptr);
  // The list counts its kNone entry, so as long as the numbers run from 0 without a gap its size
  // is the first number past the last family.
  EXPECT_EQ(FindChipset(static_cast<std::uint8_t>(std::size(pc::kSvgaFamilies))), nullptr);
}

// --- Scaling -----------------------------------------------------------------------------

struct ScalingCase {
  const char* what;
  std::int16_t adapterClass;
  std::uint16_t w, h;
  bool autoSize;
  bool doubleRows, doubleColumns, shrinkRows, shrinkColumns;
};

// Doubling is allowed up to 115% of the screen, rounded down: 350 lines give 402, so 201 doubles
// to 402 and fits, while 202 gives 404 and does not. Columns double only together with rows, and
// never in a picture that is shrunk, which is why 1000x100 keeps its rows. A height of 65535 would
// look like -1 in a signed 16-bit value and pass for a short picture.
const ScalingCase kScalingCases[] = {
    // Mode 10h, 640x350: the bounds are 402 lines and 736 columns.
    {"175 high doubles both ways", 3, 200, 175, true, true, true, false, false},
    {"201 high doubles", 3, 200, 201, true, true, true, false, false},
    {"202 high does not", 3, 200, 202, true, false, false, false, false},
    {"368 wide doubles columns", 3, 368, 201, true, true, true, false, false},
    {"369 wide doubles rows only", 3, 369, 201, true, true, false, false, false},
    {"370 high is kept", 3, 640, 370, true, false, false, false, false},
    {"371 high shrinks rows", 3, 640, 371, true, false, false, true, false},
    {"661 wide shrinks columns", 3, 661, 300, true, false, false, false, true},
    {"wide and short: shrunk, not doubled", 3, 1000, 100, true, false, false, false, true},
    {"65535 high shrinks", 3, 640, 65535, true, false, false, true, false},
    {"AutoSize off: nothing", 3, 200, 175, false, false, false, false, false},
    {"AutoSize off: nothing shrinks", 3, 2000, 2000, false, false, false, false, false},
    // 320x200 (mode 13h): 200 lines give 230, exactly.
    {"115 high on 320x200 doubles", 9, 100, 115, true, true, true, false, false},
    {"116 high on 320x200 does not", 9, 100, 116, true, false, false, false, false},
    // Hercules 720x350: columns 828.
    {"hercules 414 wide doubles", 7, 414, 100, true, true, true, false, false},
    {"hercules 415 wide rows only", 7, 415, 100, true, true, false, false, false},
};

TEST(PrepareScaling, DoublesAndShrinksOnlyWithAutoSizeAndWithinExactBounds) {
  for (const ScalingCase& c : kScalingCases) {
    SCOPED_TRACE(c.what);
    VideoRig rig;
    rig.Configure(c.adapterClass);
    rig.state().autoSize = c.autoSize;
    // A count left over from an earlier picture; PrepareScaling must start the new one at 0
    // whether or not AutoSize is on.
    rig.video->geometry.imageCount = 4;
    rig.video->PrepareScaling(c.w, c.h);
    const VideoState& s = rig.state();
    EXPECT_EQ(s.doubleRows, c.doubleRows);
    EXPECT_EQ(s.doubleColumns, c.doubleColumns);
    EXPECT_EQ(s.shrinkRows, c.shrinkRows);
    EXPECT_EQ(s.shrinkColumns, c.shrinkColumns);
    EXPECT_EQ(rig.video->geometry.imageCount, 0);
  }
}

}  // namespace
}  // namespace vanto::test
