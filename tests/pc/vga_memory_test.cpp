// The EGA/VGA graphics controller between the processor and the four
// planes: write modes, latches, set/reset, rotation and logic, bit mask,
// read map and colour compare; and the DAC's index rules.
#include <gtest/gtest.h>

#include "pc/video/vga.h"
#include "video_machine.h"

namespace pc {
namespace {

using test::VideoMachine;

struct PlanarTest : ::testing::Test {
  PlanarTest() { vm.SetMode(0x12); }
  VgaCore& core() { return static_cast<VgaCore&>(vm.video()); }
  void Gc(std::uint8_t index, std::uint8_t value) {
    vm.machine->Out16(0x3CE, static_cast<std::uint16_t>((value << 8) | index));
  }
  void MapMask(std::uint8_t planes) { vm.machine->Out16(0x3C4, static_cast<std::uint16_t>((planes << 8) | 2)); }
  // Puts a byte into each plane at `offset`.
  void Fill(std::uint32_t offset, std::array<std::uint8_t, 4> planes) {
    Gc(5, 0);
    Gc(8, 0xFF);
    Gc(3, 0);
    Gc(1, 0);
    for (int p = 0; p < 4; ++p) {
      MapMask(static_cast<std::uint8_t>(1 << p));
      vm.mem().Write8(0xA0000 + offset, planes[static_cast<std::size_t>(p)]);
    }
    MapMask(0x0F);
  }
  std::array<std::uint8_t, 4> Planes(std::uint32_t offset) {
    return {core().Plane(0, offset), core().Plane(1, offset), core().Plane(2, offset), core().Plane(3, offset)};
  }
  VideoMachine vm;
};

TEST_F(PlanarTest, WriteModesCombineDataSetResetLatchesAndBitMask) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 4> before;  // the planes, loaded into the latches by a read
    std::uint8_t mode, enable_sr, set_reset, rotate_function, bit_mask, map_mask, data;
    std::array<std::uint8_t, 4> after;
  };
  const Case cases[] = {
      {"mode 0 replaces the enabled planes", {1, 2, 3, 4}, 0, 0, 0, 0x00, 0xFF, 0x05, 0xA5, {0xA5, 2, 0xA5, 4}},
      {"mode 0 set/reset wins over the data", {0, 0, 0, 0}, 0, 0x0F, 0x0A, 0x00, 0xFF, 0x0F, 0x12, {0, 0xFF, 0, 0xFF}},
      {"mode 0 set/reset only where enabled", {0, 0, 0, 0}, 0, 0x01, 0x01, 0x00, 0xFF, 0x0F, 0x3C, {0xFF, 0x3C, 0x3C, 0x3C}},
      {"mode 0 rotates the data right", {0, 0, 0, 0}, 0, 0, 0, 0x04, 0xFF, 0x0F, 0x0F, {0xF0, 0xF0, 0xF0, 0xF0}},
      {"mode 0 ANDs with the latches", {0xF0, 0xFF, 0x0F, 0x00}, 0, 0, 0, 0x08, 0xFF, 0x0F, 0x3C, {0x30, 0x3C, 0x0C, 0}},
      {"mode 0 ORs with the latches", {0xF0, 0xFF, 0x0F, 0x00}, 0, 0, 0, 0x10, 0xFF, 0x0F, 0x3C, {0xFC, 0xFF, 0x3F, 0x3C}},
      {"mode 0 XORs with the latches", {0xF0, 0xFF, 0x0F, 0x00}, 0, 0, 0, 0x18, 0xFF, 0x0F, 0x3C, {0xCC, 0xC3, 0x33, 0x3C}},
      {"the bit mask keeps the latched bits", {0x55, 0x55, 0x55, 0x55}, 0, 0, 0, 0x00, 0x0F, 0x0F, 0xFF, {0x5F, 0x5F, 0x5F, 0x5F}},
      {"mode 2 spreads the colour over the masked bits", {0, 0xFF, 0, 0}, 2, 0, 0, 0x00, 0x80, 0x0F, 0x09, {0x80, 0x7F, 0, 0x80}},
      {"mode 3 masks with the rotated data, colour from set/reset", {0, 0, 0, 0}, 3, 0, 0x06, 0x00, 0xF0, 0x0F, 0x3C, {0, 0x30, 0x30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(0x100, c.before);
    Gc(0, c.set_reset);
    Gc(1, c.enable_sr);
    Gc(3, c.rotate_function);
    Gc(5, c.mode);
    Gc(8, c.bit_mask);
    MapMask(c.map_mask);
    vm.mem().Read8(0xA0100);  // loads the latches
    vm.mem().Write8(0xA0100, c.data);
    EXPECT_EQ(Planes(0x100), c.after);
  }
}

TEST_F(PlanarTest, WriteModeOneCopiesTheLatchesElsewhere) {
  Fill(0x100, {9, 8, 7, 6});
  Fill(0x200, {0, 0, 0, 0});
  Gc(5, 1);
  MapMask(0x0B);
  vm.mem().Read8(0xA0100);
  vm.mem().Write8(0xA0200, 0x55);  // the data does not matter
  EXPECT_EQ(Planes(0x200), (std::array<std::uint8_t, 4>{9, 8, 0, 6}));
}

TEST_F(PlanarTest, ReadsGiveTheSelectedPlaneOrTheColourCompare) {
  Fill(0x40, {0xF0, 0xCC, 0xAA, 0x00});
  for (int p = 0; p < 4; ++p) {
    Gc(4, static_cast<std::uint8_t>(p));
    EXPECT_EQ(vm.mem().Read8(0xA0040), core().Plane(p, 0x40)) << "plane " << p;
  }
  // Read mode 1: bits whose colour is 0101 in planes 0 to 2 (plane 3 does
  // not count).
  Gc(2, 0x05);
  Gc(7, 0x07);
  Gc(5, 0x08);
  // Colour per bit, planes 0-2: F0/CC/AA give 7 3 5 1 6 2 4 0 from the left.
  EXPECT_EQ(vm.mem().Read8(0xA0040), 0x20);
}

TEST_F(PlanarTest, OnlyTheMappedWindowAndTheCardsMemoryAnswer) {
  // Mode 12h maps A000h only: B800h is not the card's.
  vm.mem().Write8(0xB8000, 0x11);
  EXPECT_EQ(vm.mem().Read8(0xB8000), 0xFF);
  // In text mode the window is B800h with odd/even planes 0 and 1.
  vm.SetMode(0x03);
  vm.mem().Write16(0xB8000, 0x1F41);
  EXPECT_EQ(core().Plane(0, 0), 0x41);
  EXPECT_EQ(core().Plane(1, 0), 0x1F);
  EXPECT_EQ(vm.mem().Read16(0xB8000), 0x1F41);
  vm.mem().Write8(0xA0000, 0x22);
  EXPECT_EQ(vm.mem().Read8(0xA0000), 0xFF);
}

TEST_F(PlanarTest, BlockWritesInChainFourGoStraightToMemory) {
  vm.SetMode(0x13);
  std::vector<std::uint8_t> row(320);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 7);
  vm.mem().CopyIn(Linear(0xA000, 320 * 5), row.data(), row.size());
  EXPECT_TRUE(std::equal(row.begin(), row.end(), vm.video().vram().begin() + 320 * 5));
  EXPECT_EQ(vm.mem().Read8(Linear(0xA000, 320 * 5 + 3)), 21);
  // Byte writes go through the same planes.
  vm.mem().Write8(Linear(0xA000, 7), 0x99);
  EXPECT_EQ(vm.video().vram()[7], 0x99);
  EXPECT_EQ(core().Plane(3, 1), 0x99);
}

TEST(VgaText, BlockMovesInOddEvenModeDoWhatSingleAccessesDo) {
  // Cards in text mode 3: one moved in blocks (as the screen kit scrolls),
  // one byte by byte; the planes, the bytes read and the latches agree, with
  // the BIOS's map mask and read map, and with the font planes as well.
  for (bool font : {false, true}) {
    SCOPED_TRACE(font);
    const std::uint8_t map_mask = font ? 0x07 : 0x03;
    const std::uint8_t read_map = font ? 2 : 0;
    VideoMachine blocks, bytes;
    for (VideoMachine* vm : {&blocks, &bytes}) {
      vm->SetMode(0x03);
      vm->machine->Out16(0x3C4, static_cast<std::uint16_t>((map_mask << 8) | 2));
      vm->machine->Out16(0x3CE, static_cast<std::uint16_t>((read_map << 8) | 4));
    }
    std::vector<std::uint8_t> text(4000);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::uint32_t at = Linear(0xB800, 161);  // an odd start: attribute first
    blocks.mem().CopyIn(at, text.data(), text.size());
    blocks.mem().Fill(at + 5000, 0x5A, 301);
    for (std::size_t i = 0; i < text.size(); ++i) bytes.mem().Write8(at + static_cast<std::uint32_t>(i), text[i]);
    for (std::uint32_t i = 0; i < 301; ++i) bytes.mem().Write8(at + 5000 + i, 0x5A);
    const auto planes = [](VideoMachine& vm) {
      const auto v = vm.video().vram();
      return std::vector<std::uint8_t>(v.begin(), v.end());
    };
    EXPECT_EQ(planes(blocks), planes(bytes));

    std::vector<std::uint8_t> read_blocks(5400), read_bytes(5400);
    blocks.mem().CopyOut(at - 17, read_blocks.data(), read_blocks.size());
    for (std::size_t i = 0; i < read_bytes.size(); ++i)
      read_bytes[i] = bytes.mem().Read8(at - 17 + static_cast<std::uint32_t>(i));
    EXPECT_EQ(read_blocks, read_bytes);
    const auto latches = [](VideoMachine& vm) { return static_cast<VgaCore&>(vm.video()).gc.latch; };
    EXPECT_EQ(latches(blocks), latches(bytes));
  }
}

TEST(VgaDac, IndexesStepAfterTheThirdComponent) {
  VideoMachine vm;
  Machine& m = *vm.machine;
  m.Out8(0x3C8, 0xFF);
  for (std::uint8_t v : {0x41, 0x02, 0x03, 0x3F, 0x3E, 0x3D}) m.Out8(0x3C9, v);
  // Components keep 6 bits; the write index wrapped from FFh to 0 and on.
  EXPECT_EQ(m.In8(0x3C8), 0x01);
  m.Out8(0x3C7, 0xFF);
  EXPECT_EQ(m.In8(0x3C7), 0x03);  // the state: reading
  EXPECT_EQ(m.In8(0x3C9), 0x01);
  EXPECT_EQ(m.In8(0x3C9), 0x02);
  EXPECT_EQ(m.In8(0x3C9), 0x03);
  EXPECT_EQ(m.In8(0x3C9), 0x3F);  // entry 0 follows
  // Setting an index starts a fresh entry: the half-written one is lost.
  m.Out8(0x3C8, 0x10);
  m.Out8(0x3C9, 0x11);
  m.Out8(0x3C8, 0x10);
  for (std::uint8_t v : {0x21, 0x22, 0x23}) m.Out8(0x3C9, v);
  m.Out8(0x3C7, 0x10);
  EXPECT_EQ(m.In8(0x3C9), 0x21);
  EXPECT_EQ(m.In8(0x3C7), 0x03);
  m.Out8(0x3C8, 0);
  EXPECT_EQ(m.In8(0x3C7), 0x00);  // writing
  // The BIOS block load takes its bytes from ES:DX.
  std::uint16_t segment = 0;
  ASSERT_EQ(m.DosAllocate(1, segment), 0);
  for (int i = 0; i < 6; ++i) m.memory().Write8(Linear(segment, static_cast<std::uint16_t>(i)), static_cast<std::uint8_t>(i + 1));
  vm.Bios(0x1012, 0x00FE, 2, 0, segment);
  m.Out8(0x3C7, 0xFE);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.In8(0x3C9), i + 1);
}

}  // namespace
}  // namespace pc
