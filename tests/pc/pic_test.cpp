#include "pc/pic8259.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(Pic8259, RisingEdgeLatchesAndMaskAndPriorityGateDelivery) {
  Pic8259 pic;
  pic.Out(Pic8259::kDataPort, 0xE7);  // IRQ3 and IRQ4 open
  pic.SetLine(4, true);
  pic.SetLine(3, true);
  ASSERT_EQ(pic.Pending(), 3);  // lower number, higher priority
  EXPECT_EQ(pic.Acknowledge(3), 0x0B);
  // IRQ4 waits while IRQ3 is in service.
  EXPECT_FALSE(pic.Pending().has_value());
  pic.Out(Pic8259::kCommandPort, Pic8259::kNonSpecificEoi);
  EXPECT_EQ(pic.Pending(), 4);
  EXPECT_EQ(pic.Acknowledge(4), 0x0C);
  pic.Out(Pic8259::kCommandPort, Pic8259::kNonSpecificEoi);
  // A line held high raises no second request until it falls and rises.
  EXPECT_FALSE(pic.Pending().has_value());
  pic.SetLine(4, false);
  pic.SetLine(4, true);
  EXPECT_EQ(pic.Pending(), 4);
  // A masked request stays latched and is seen once the mask opens.
  pic.Out(Pic8259::kDataPort, 0xFF);
  EXPECT_FALSE(pic.Pending().has_value());
  pic.Out(Pic8259::kDataPort, 0xEF);
  EXPECT_EQ(pic.Pending(), 4);
}

TEST(Pic8259, HigherPriorityNestsInsideLowerAndSharedLineIsWiredOr) {
  Pic8259 pic;
  pic.Out(Pic8259::kDataPort, 0x00);
  pic.SetLine(4, true, 0);
  pic.Acknowledge(4);
  pic.SetLine(0, true, 7);
  EXPECT_EQ(pic.Pending(), 0);  // the timer interrupts the serial handler
  pic.Acknowledge(0);
  pic.Out(Pic8259::kCommandPort, 0x20);  // ends IRQ0, the highest in service
  EXPECT_EQ(pic.isr(), 0x10);
  // Two UARTs on IRQ4: the line stays high while either drives it.
  pic.SetLine(4, true, 2);
  pic.SetLine(4, false, 0);
  pic.Out(Pic8259::kCommandPort, 0x20);
  EXPECT_FALSE(pic.Pending().has_value());  // no new edge
  // OCW3 selects ISR or IRR for reads of the command port.
  pic.SetLine(5, true);
  pic.Out(Pic8259::kCommandPort, 0x0A);
  EXPECT_EQ(pic.In(Pic8259::kCommandPort) & 0x20, 0x20);
  pic.Out(Pic8259::kCommandPort, 0x0B);
  EXPECT_EQ(pic.In(Pic8259::kCommandPort), 0x00);
}

}  // namespace
}  // namespace pc
