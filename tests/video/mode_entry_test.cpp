// Entering and leaving the picture modes, and the display start.
#include <gtest/gtest.h>

#include "video/svga_patch_block.h"
#include "patch/patch_blocks.h"
#include "video_rig.h"

namespace vanto {
// C linkage makes this the same object as the program's own block whichever namespace declares it,
// and volatile makes each read and write go to memory, so a value stored by a test is the one the
// program sees.
extern "C" volatile SvgaPatchBlock vanto_svga_patch_block;
}

namespace vanto::test {
namespace {

// Keeps just AX of each BIOS call, in the order made, so that a test can compare the whole
// sequence at once and an extra or missing call shows up.
std::vector<std::uint16_t> Calls(const VideoRig& rig) {
  std::vector<std::uint16_t> ax;
  for (const BiosCall& c : rig.bios) ax.push_back(c.regs.ax);
  return ax;
}

// The display start as a script of register writes: "crtc 0C=0F" and
// "attr 33", "attr 05", with "wait" for each run of status reads.
std::vector<std::string> StartScript(const HwRecorder& hw, std::uint16_t crtc) {
  std::vector<std::string> out;
  char t[32];
  for (std::size_t i = 0; i < hw.events.size(); ++i) {
    const HwEvent& e = hw.events[i];
    // A run of status reads becomes a single "wait" however many polls it took, so the script does
    // not depend on the number of reads; the test counts those separately.
    if (e.kind == HwEvent::kIn) {
      if (out.empty() || out.back() != "wait") out.emplace_back("wait");
      continue;
    }
    if (e.where == crtc) {
      // A write to the index port is joined with the event after it, its data, and i moves past
      // both. at() throws if an index was written with nothing following.
      std::snprintf(t, sizeof t, "crtc %02X=%02X", e.value, hw.events.at(++i).value);
    } else {
      // Other ports are written out by number, so 33h sent to the attribute controller reads "3C0
      // 33".
      std::snprintf(t, sizeof t, "%X %02X", e.where, e.value);
    }
    out.emplace_back(t);
  }
  return out;
}

TEST(SetDisplayStart, WaitsForRetraceBeforeEachGroupWithInterruptsOff) {
  VideoRig rig;
  // The monochrome address, not the usual 3D4h of a colour card, so the test passes only if the
  // base is looked up. The status port follows it, at base + 6 = 3BAh.
  rig.machine->memory().Write16(pc::bda::kCrtcBase, 0x3B4);  // read from the BIOS data area
  rig.hw.ClaimPorts(0x3B4, 0x3BA);
  rig.hw.ClaimPorts(0x3C0, 0x3C0);
  // Bit 3 is the vertical retrace. The first wait reads 00h, 01h and 08h, showing that bit 0 alone
  // does not end it; the second reads 00h and 08h.
  rig.hw.reads[0x3BA] = {0x00, 0x01, 0x08, 0x00, 0x08};
  rig.state().bytesPerRow = 80;
  rig.video->SetDisplayStart(13, 50);  // 50 x 80 + 1 = 0FA1h, pan 5
  // Column 13 is byte 1 and pixel 5. The high byte of the start address goes to register 0Ch and
  // the low byte to 0Dh. The 33h is attribute index 13h with bit 5 set, which keeps the picture on
  // the screen while the pan is written; the status read before it also makes the controller take
  // that byte as an index.
  EXPECT_EQ(StartScript(rig.hw, 0x3B4), (std::vector<std::string>{"wait", "crtc 0C=0F", "crtc 0D=A1", "wait",
                                                                   "crtc 08=00", "3C0 33", "3C0 05"}));
  // Exactly the retrace polls: three, then two.
  int reads = 0;
  for (const HwEvent& e : rig.hw.events) reads += e.kind == HwEvent::kIn && e.where == 0x3BA;
  EXPECT_EQ(reads, 5);
  for (std::size_t i = 0; i < rig.hw.events.size(); ++i)
    if (rig.hw.events[i].kind == HwEvent::kOut) {
      // An interrupt between an index and its data could select another register, so every write
      // must come with interrupts off; they have to be on again at the end.
      EXPECT_FALSE(rig.hw.interruptsOn[i]) << i;
    }
  EXPECT_TRUE(rig.machine->interrupts_enabled());
}

TEST(EnterPictureMode, EachClassSetsItsModeAndLoadsItsPalette) {
  struct Case {
    const char* what;
    std::int16_t adapterClass;
    Chipset chipset;
    std::uint16_t w, h;
    // AX of each BIOS call in order: the mode set, then the palette load where there is one, 1002h
    // for the 16 palette registers or 1012h for a block of the 256-colour table.
    std::vector<std::uint16_t> calls;
    bool displayStart;
  } cases[] = {
      {"cga", adapter::kCga, Chipset::kNone, 640, 200, {0x0006}, false},
      {"cga small", adapter::kCga, Chipset::kNone, 320, 200, {0x0005}, false},
      {"mcga", adapter::kMcga, Chipset::kNone, 640, 480, {0x0011}, false},
      {"ega", adapter::kEga, Chipset::kNone, 640, 350, {0x0010, 0x1002}, true},
      {"ega mono", adapter::kEgaMono, Chipset::kNone, 256, 192, {0x000D, 0x1002}, true},
      {"vga", adapter::kVga, Chipset::kNone, 320, 200, {0x0013, 0x1012}, true},
      {"vga fallen back", adapter::kVga, Chipset::kNone, 640, 480, {0x0012, 0x1002}, true},
      {"video 7", adapter::kVga, Chipset::kVideo7, 640, 480, {0x6F05, 0x1012}, true},
      {"ati", adapter::kVga, Chipset::kAtiWonder, 800, 600, {0x0062, 0x1012}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoRig rig;
    rig.hw.ClaimPorts(0x3C0, 0x3DF);
    // With the retrace bit set the waits of the display start can end; a status that never showed
    // it would keep them polling.
    rig.hw.reads[0x3DA] = {0x08};
    // This limit holds the ATI case's 800x600 picture to the 640x480 mode, 62h.
    rig.Configure(c.adapterClass, c.chipset, svga_max::k640x480);
    // This and the bank below are leftovers of an earlier picture, planted so that the 0 and the
    // 255 checked later must come from entering the mode.
    rig.state().panRow = 50;
    rig.state().currentBank = 2;
    rig.video->ChooseVideoMode(c.w, c.h);
    rig.video->EnterPictureMode();
    EXPECT_EQ(Calls(rig), c.calls);
    EXPECT_TRUE(rig.state().graphicsActive);
    const bool started = !rig.hw.Outs(0x3D4).empty();
    EXPECT_EQ(started, c.displayStart);
    if (c.displayStart) {
      EXPECT_EQ(rig.state().panRow, 0);
    }
    if (c.chipset != Chipset::kNone) {
      EXPECT_EQ(rig.state().currentBank, 255);
    }
  }
}

// The InColor special register (CRT index 17h) as the program wrote it.
std::vector<std::uint8_t> InColorSpecial(const HwRecorder& hw) {
  std::vector<std::uint8_t> values;
  // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
  // list.
  for (std::size_t i = 0; i + 1 < hw.events.size(); ++i) {
    const HwEvent& e = hw.events[i];
    if (e.kind == HwEvent::kOut && e.where == 0x3B4 && e.value == 0x17 && hw.events[i + 1].where == 0x3B5)
      values.push_back(hw.events[i + 1].value);
  }
  return values;
}

TEST(EnterPictureMode, HerculesClearsBothPagesAndWaits) {
  VideoRig rig({pc::VideoCard::kInColor});
  // Detection is used here instead of Configure because the Hercules model has to be found from
  // the card, and the InColor register is expected only for model 3.
  rig.video->DetectVideo();
  ASSERT_EQ(rig.state().adapterClass, adapter::kHercMono);
  ASSERT_EQ(rig.state().herculesModel, 3);
  rig.hw.forward = &rig.machine->video();
  rig.hw.ClaimPorts(0x3B4, 0x3B5);
  pc::Memory& mem = rig.machine->memory();
  // The first byte, the last one to be cleared (offset 7FFEh, the 32767th) and the one just after
  // it, which must survive.
  for (std::uint32_t a : {0xB0000u, 0xB7FFEu, 0xB7FFFu}) mem.Write8(a, 0x55);
  rig.video->ChooseVideoMode(720, 348);
  const pc::Nanos before = rig.world.now();
  rig.video->EnterPictureMode();
  // Time is the simulated clock, so the wait costs the test no real delay.
  EXPECT_GE(rig.world.now() - before, 200 * pc::kMillisecond);
  EXPECT_EQ(InColorSpecial(rig.hw), std::vector<std::uint8_t>{0x20});
  EXPECT_EQ(mem.Read8(0xB0000), 0);
  EXPECT_EQ(mem.Read8(0xB7FFE), 0);
  EXPECT_EQ(mem.Read8(0xB7FFF), 0x55);  // the first 32767 bytes only
  EXPECT_TRUE(rig.bios.empty());
  EXPECT_TRUE(rig.state().graphicsActive);

  // Forgets the writes made on entering, so that the 00h below can only be what leaving wrote.
  rig.hw.Clear();
  rig.video->LeavePictureMode();
  EXPECT_EQ(InColorSpecial(rig.hw), std::vector<std::uint8_t>{0x00});
  EXPECT_TRUE(rig.bios.empty());
  EXPECT_FALSE(rig.state().graphicsActive);
}

TEST(LeavePictureMode, BackToTheStartUpTextModeOnceOnly) {
  VideoRig rig;
  rig.Configure(adapter::kVga);
  rig.hw.ClaimPorts(0x3C0, 0x3DF);
  // Without a picture mode active, leaving must not touch the screen, so callers may leave without
  // knowing whether one was entered.
  rig.video->LeavePictureMode();  // nothing entered yet
  EXPECT_TRUE(rig.bios.empty());
  rig.video->ChooseVideoMode(320, 200);
  rig.video->EnterPictureMode();
  rig.bios.clear();
  rig.video->LeavePictureMode();
  rig.video->LeavePictureMode();
  // Two calls to leave but one mode set: the first clears graphicsActive and the second finds
  // nothing to do.
  EXPECT_EQ(Calls(rig), (std::vector<std::uint16_t>{rig.kit.startup_mode()}));
  EXPECT_FALSE(rig.state().graphicsActive);
}

TEST(EnterRlePictureMode, OneFixedModePerClass) {
  struct Case {
    std::int16_t adapterClass;
    std::uint16_t mode;
    PixelWriterHook writer;
    std::uint16_t width, height, bytesPerRow;
  } cases[] = {
      {adapter::kVga, 0x13, &VideoOutput::LinearPixel, 320, 200, 80},
      {adapter::kMcga, 0x13, &VideoOutput::LinearPixel, 320, 200, 80},
      {adapter::kCga, 0x05, &VideoOutput::Cga4Pixel, 320, 200, 80},
      {adapter::kEga64, 0x0D, &VideoOutput::PlanarPixel, 320, 200, 40},
      {adapter::kHercMono, bios_mode::kHerculesGraphics, &VideoOutput::HerculesPixel, 720, 350, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapterClass);
    VideoRig rig;
    rig.Configure(c.adapterClass);
    rig.state().panRow = 9;
    rig.video->EnterRlePictureMode();
    // Hercules graphics is set up without the BIOS, so here the check is that no call was made.
    if (c.adapterClass == adapter::kHercMono) {
      EXPECT_TRUE(rig.bios.empty());
    } else {
      EXPECT_EQ(Calls(rig), std::vector<std::uint16_t>{c.mode});
    }
    EXPECT_TRUE(rig.state().pixelWriter == c.writer);
    EXPECT_EQ(rig.state().screenWidth, c.width);
    EXPECT_EQ(rig.state().screenHeight, c.height);
    EXPECT_EQ(rig.state().bytesPerRow, c.bytesPerRow);
    EXPECT_EQ(rig.state().panRow, 0);
    EXPECT_TRUE(rig.state().graphicsActive);
  }
}

TEST(DetectVideo, TakesTheClassAndTheSvgaBlockAndEmptiesThePictureDirectory) {
  // The block is shared by the whole test program, so its two bytes are put back at the end for
  // the tests that run later.
  const std::uint8_t savedChipset = vanto_svga_patch_block.svgaChipset;
  const std::uint8_t savedMax = vanto_svga_patch_block.maxSvgaMode;
  for (auto [number, tseng, any] : {std::tuple{1, true, true}, {6, false, true}, {8, false, false}, {0, false, false}}) {
    // Stored before DetectVideo runs, as that is the call that carries the block into the video
    // state. Numbers 8 and 0 name no chipset, yet maxSvgaMode must be taken over for them as well.
    vanto_svga_patch_block.svgaChipset = static_cast<std::uint8_t>(number);
    vanto_svga_patch_block.maxSvgaMode = 2;
    VideoRig rig;
    rig.pictureDirectory = "C:\\PICS";
    rig.video->DetectVideo();
    EXPECT_EQ(rig.state().adapterClass, adapter::kVga);
    EXPECT_EQ(rig.state().Is(Chipset::kTsengLabs), tseng);
    EXPECT_EQ(rig.state().AnyChipset(), any);
    EXPECT_EQ(rig.state().Is(Chipset::kChipsTech), number == 6);
    EXPECT_EQ(rig.state().maxSvgaMode, 2);
    EXPECT_TRUE(rig.pictureDirectory.empty());
  }
  vanto_svga_patch_block.svgaChipset = savedChipset;
  vanto_svga_patch_block.maxSvgaMode = savedMax;
}

}  // namespace
}  // namespace vanto::test
