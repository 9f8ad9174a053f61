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

}  // namespace
}  // namespace pc
