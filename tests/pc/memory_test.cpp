#include "pc/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

struct RecordingDevice : MemoryDevice {
  std::vector<std::uint32_t> reads, writes;
  std::uint8_t Read(std::uint32_t linear) override {
    reads.push_back(linear);
    return static_cast<std::uint8_t>(linear);
  }
  void Write(std::uint32_t linear, std::uint8_t) override { writes.push_back(linear); }
};

TEST(Memory, EachPageIsRamDeviceMemoryADeviceOrNothing) {
  Memory m;
  // Nothing answers in the video area until an adapter maps it.
  m.Write8(0xA1234, 0x55);
  EXPECT_EQ(m.Read8(0xA1234), 0xFF);
  EXPECT_EQ(m.Read16(0xBFFFE), 0xFFFF);

  // Device memory seen twice in its range; every write counts.
  std::vector<std::uint8_t> text(0x2000, 0);
  std::uint64_t writes = 0;
  m.MapDirect(0xB8000, 0xBBFFF, text.data(), text.size(), &writes);
  m.Write16(0xB8000, 0x0741);
  EXPECT_EQ(text[0], 0x41);
  EXPECT_EQ(m.Read8(0xBA001), 0x07);  // the second copy
  EXPECT_EQ(writes, 2u);

  RecordingDevice device;
  m.Map(0xA0000, 0xAFFFF, &device);
  EXPECT_EQ(m.Read8(0xA0010), 0x10);
  m.Write8(0xA0020, 1);
  EXPECT_EQ(device.reads, std::vector<std::uint32_t>{0xA0010});
  EXPECT_EQ(device.writes, std::vector<std::uint32_t>{0xA0020});

  m.MapNothing(0xA0000, 0xAFFFF);
  m.Write8(0xA0030, 1);
  EXPECT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(m.Read8(0xA0030), 0xFF);

  // Ordinary RAM, and the 20-bit wrap at the top.
  m.Write8(0x12345, 9);
  EXPECT_EQ(m.Read8(0x12345), 9);
  m.Write8(0x100001, 7);
  EXPECT_EQ(m.Read8(0x00001), 7);
}

TEST(Memory, BlockMovesCrossPagesOfEveryKind) {
  Memory m;
  std::vector<std::uint8_t> text(0x4000, 0);
  std::uint64_t writes = 0;
  m.MapDirect(0xB8000, 0xBFFFF, text.data(), text.size(), &writes);
  RecordingDevice device;
  m.Map(0xB0000, 0xB7FFF, &device);

  // From RAM into device memory across the boundary at B8000h.
  std::vector<std::uint8_t> row(300);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i);
  m.CopyIn(0xB7F00, row.data(), row.size());
  EXPECT_EQ(device.writes.size(), 256u);
  EXPECT_EQ(device.writes.front(), 0xB7F00u);
  EXPECT_EQ(text[0], 0);     // byte 256 of the row
  EXPECT_EQ(text[43], 43);   // byte 299

  std::vector<std::uint8_t> back(300, 0xEE);
  m.CopyOut(0xB7F00, back.data(), back.size());
  EXPECT_EQ(back[0], 0x00);   // the device answers with its address
  EXPECT_EQ(back[255], 0xFF);
  EXPECT_EQ(back[299], 43);

  m.Fill(0x9FFFE, 0xAA, 4);   // RAM, then nothing
  EXPECT_EQ(m.Read8(0x9FFFF), 0xAA);
  EXPECT_EQ(m.Read8(0xA0000), 0xFF);
}

TEST(Memory, MovesAreAsIfTheSourceWereReadFirst) {
  // Each case moves n bytes within a window of RAM and direct device memory
  // and compares with the same move done through a copy of the source.
  struct Case {
    const char* what;
    std::uint32_t dst, src;
    std::size_t n;
  };
  const Case cases[] = {
      {"down over itself in RAM", 0x10000, 0x100A0, 3840},
      {"up over itself in RAM", 0x100A0, 0x10000, 3840},
      {"down across a page end", 0x10F00, 0x11010, 600},
      {"from RAM into device memory", 0xB8100, 0x9FF00, 512},
      {"down within device memory across its pages", 0xB8F00, 0xB9000, 4000},
      {"apart, up", 0x20000, 0x10000, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Memory moved, copied;
    std::vector<std::uint8_t> text_a(0x4000), text_b(0x4000);
    std::uint64_t writes = 0;
    moved.MapDirect(0xB8000, 0xBBFFF, text_a.data(), text_a.size(), &writes);
    copied.MapDirect(0xB8000, 0xBBFFF, text_b.data(), text_b.size(), &writes);
    for (Memory* m : {&moved, &copied}) {
      for (std::uint32_t a = 0; a < 0x3000; ++a) {
        const auto v = static_cast<std::uint8_t>(a * 7 + 3);
        m->Write8(0x9F000 + a, v);
        m->Write8(0x10000 + a, v);
        m->Write8(0xB8000 + a, static_cast<std::uint8_t>(v ^ 0x5A));
      }
    }
    moved.Move(c.dst, c.src, c.n);
    std::vector<std::uint8_t> source(c.n);
    copied.CopyOut(c.src, source.data(), c.n);
    copied.CopyIn(c.dst, source.data(), c.n);
    for (std::uint32_t base : {0x9F000u, 0x10000u, 0x20000u, 0xB8000u}) {
      std::vector<std::uint8_t> a(0x4000), b(0x4000);
      moved.CopyOut(base, a.data(), a.size());
      copied.CopyOut(base, b.data(), b.size());
      EXPECT_EQ(a, b) << std::hex << base;
    }
  }
}

TEST(Memory, AMoveWithinADeviceIsTheDevicesOwn) {
  Memory m;
  RecordingDevice device;
  m.Map(0xA0000, 0xAFFFF, &device);
  // The device's own move, by default a read of the source, then a write.
  m.Move(0xA0100, 0xA0180, 16);
  ASSERT_EQ(device.reads.size(), 16u);
  ASSERT_EQ(device.writes.size(), 16u);
  EXPECT_EQ(device.reads.front(), 0xA0180u);
  EXPECT_EQ(device.writes.back(), 0xA010Fu);
}

}  // namespace
}  // namespace pc
