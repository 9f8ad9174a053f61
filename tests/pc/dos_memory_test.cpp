#include "pc/dos_memory.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(DosMemory, BlocksAreTakenFirstFitAndGivenBack) {
  DosMemory d;
  std::uint16_t a = 0, b = 0, c = 0;
  ASSERT_EQ(d.Allocate(0x100, a), 0);
  ASSERT_EQ(d.Allocate(0x10, b), 0);
  EXPECT_EQ(a, DosMemory::kFirstSegment);
  EXPECT_EQ(b, a + 0x100);
  // A freed block's room is used again by a block that fits in it.
  EXPECT_EQ(d.Free(a), 0);
  ASSERT_EQ(d.Allocate(0x80, c), 0);
  EXPECT_EQ(c, a);
  // Empty blocks still get segments of their own.
  std::uint16_t e1 = 0, e2 = 0;
  ASSERT_EQ(d.Allocate(0, e1), 0);
  ASSERT_EQ(d.Allocate(0, e2), 0);
  EXPECT_NE(e1, e2);
}

TEST(DosMemory, TooLargeAndUnknownBlocksAreRefused) {
  DosMemory d;
  std::uint16_t seg = 0x1234, largest = 0;
  std::uint16_t a = 0;
  ASSERT_EQ(d.Allocate(0x1000, a), 0);
  EXPECT_EQ(d.Allocate(0xFFFF, seg, &largest), 8);
  EXPECT_EQ(seg, 0x1234);  // untouched
  EXPECT_EQ(largest, DosMemory::kEndSegment - DosMemory::kFirstSegment - 0x1000);
  EXPECT_EQ(d.Free(0x5000), 9);
  EXPECT_EQ(d.Free(a), 0);
  EXPECT_EQ(d.Free(a), 9);  // not twice
}

}  // namespace
}  // namespace pc
