// A text screen rendered again into the same frame draws only the rows
// that changed: whatever changes, it must be the frame a fresh render makes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "video_machine.h"

namespace pc {
namespace {

using test::VideoMachine;

// Checks redrawing into a kept frame against a full render, on four cards in turn. Each card's
// screen is filled with letters and drawn once into one frame, then a list of steps changes
// memory, cursor, palette, blink phase, start address or mode. After each step the kept frame is
// rendered again and compared with a new one from the same machine. Steps build on each other, so
// their order matters: the two delays rely on the blink phase the one before left.
TEST(TextRedraw, AFrameRenderedAgainIsTheFrameAFreshRenderMakes) {
  // what names the step in a failure message; text is the linear address of the card's text
  // memory.
  struct Step {
    const char* what;
    std::function<void(VideoMachine&, std::uint32_t text)> act;
  };
  // Offsets count 160 bytes a row and 2 a cell, so 3 * 160 + 10 is row 3, column 5. The waits come
  // to 115 ms: 8 frames at 70 Hz take 114.3, rounded up so the eighth has passed.
  const Step steps[] = {
      {"a character on row 3", [](VideoMachine& vm, std::uint32_t t) { vm.mem().Write16(t + 3 * 160 + 10, 0x1E41); }},
      {"a blinking character on row 20",
       [](VideoMachine& vm, std::uint32_t t) { vm.mem().Write16(t + 20 * 160 + 40, 0x8FDB); }},
      {"the cursor to row 12", [](VideoMachine& vm, std::uint32_t) { vm.Bios(0x0200, 0, 0, 0x0C05); }},
      {"8 frames: the cursor off", [](VideoMachine& vm, std::uint32_t) { vm.machine->Delay(1000 * 8 / 70 + 1); }},
      {"8 more: the cursor on, blinking text off",
       [](VideoMachine& vm, std::uint32_t) { vm.machine->Delay(1000 * 8 / 70 + 1); }},
      {"the cursor a block", [](VideoMachine& vm, std::uint32_t) { vm.Bios(0x0100, 0, 0x0007); }},
      {"the cursor hidden", [](VideoMachine& vm, std::uint32_t) { vm.Bios(0x0100, 0, 0x2000); }},
      {"the cursor back, on row 0", [](VideoMachine& vm, std::uint32_t) {
         vm.Bios(0x0100, 0, 0x0607);
         vm.Bios(0x0200, 0, 0, 0x0000);
       }},
      {"palette register 1 shows colour 4", [](VideoMachine& vm, std::uint32_t) { vm.Bios(0x1000, 0x0401); }},
      {"blinking off: bit 7 brightens", [](VideoMachine& vm, std::uint32_t) { vm.Bios(0x1003, 0x0000); }},
      {"the screen starts a row down", [](VideoMachine& vm, std::uint32_t) {
         // Each word carries the register index in its low byte and the value in its high byte:
         // 0Ch gets 00h and 0Dh gets 50h, a start address of 80 characters, one full row.
         vm.machine->Out16(vm.Bda16(bda::kCrtcBase), 0x000C);
         vm.machine->Out16(vm.Bda16(bda::kCrtcBase), 0x500D);
       }},
      {"40 columns", [](VideoMachine& vm, std::uint32_t) { vm.SetMode(0x01); }},
      {"text written in 40 columns", [](VideoMachine& vm, std::uint32_t t) { vm.mem().Write16(t + 2, 0x4F42); }},
      {"80 columns again", [](VideoMachine& vm, std::uint32_t) { vm.SetMode(0x03); }},
  };
  for (const VideoCard card : {VideoCard::kVga, VideoCard::kEga, VideoCard::kCga, VideoCard::kMda}) {
    SCOPED_TRACE(std::string(VideoCardName(card)));
    VideoMachine vm({card, SvgaChipset::kNone});
    const bool mono = vm.Bda8(bda::kVideoMode) == 7;
    const std::uint32_t text = Linear(mono ? 0xB000 : 0xB800, 0);
    // 80 is not a multiple of 26, so each row starts two letters further on than the row above and
    // a row drawn in the wrong place shows up.
    for (int i = 0; i < 80 * 25; ++i) vm.mem().Write16(text + 2 * i, static_cast<std::uint16_t>(0x0700 | ('a' + i % 26)));
    // Lives through all the steps of one card; a new frame for each step would leave nothing to
    // redraw into.
    Frame kept;
    vm.video().Render(kept);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act(vm, text);
      vm.video().Render(kept);
      const Frame fresh = vm.video().Render();
      // The size comes first, since the switch to 40 columns and back can change it; a mismatch
      // ends the test before pixels are compared.
      ASSERT_EQ(kept.width, fresh.width);
      ASSERT_EQ(kept.height, fresh.height);
      EXPECT_TRUE(kept.pixels == fresh.pixels);
    }
  }
}

}  // namespace
}  // namespace pc
