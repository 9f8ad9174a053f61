// The serial driver against the UART model.
#include <gtest/gtest.h>

#include "core/app.h"
#include "pc/uart8250.h"
#include "serial/serial_driver.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

// The driver's calls are made from the test while the program waits in its
// main loop, as another Part of the program would make them.
class SerialDriverTest : public ::testing::Test {
 protected:
  void SetUp() override { h.Start(); }
  SerialDriver& serial() { return *h.app->serial; }
  pc::Uart8250& uart() { return *h.machine->uart(1); }
  VantoHarness h;
};

TEST_F(SerialDriverTest, CloseRestoresMaskIerMcrAndVectorExactly) {
  serial().ClosePort(false);
  const std::uint8_t mask = h.machine->pic().imr();
  const std::uint8_t ier = uart().ier();
  const std::uint8_t mcr = uart().mcr();
  const pc::FarProc vector = h.machine->GetVector(0x0C);
  ASSERT_TRUE(serial().OpenPort(1));
  EXPECT_EQ(h.machine->pic().imr(), mask & ~0x10);
  EXPECT_EQ(uart().ier(), 0x0D);
  EXPECT_EQ(uart().mcr(), 0x0B);
  EXPECT_NE(h.machine->GetVector(0x0C), vector);
  serial().ClosePort(false);
  EXPECT_EQ(h.machine->pic().imr(), mask);
  EXPECT_EQ(uart().ier(), ier);
  EXPECT_EQ(uart().mcr(), mcr);
  EXPECT_EQ(h.machine->GetVector(0x0C), vector);
  ASSERT_TRUE(serial().OpenPort(1));
  serial().ClosePort(true);
  EXPECT_EQ(uart().mcr(), 0);
}

TEST_F(SerialDriverTest, OpeningAPortWithoutUartChangesNothing) {
  serial().ClosePort(false);
  const std::uint8_t mask = h.machine->pic().imr();
  EXPECT_FALSE(serial().OpenPort(2));  // COM2 has no UART: IER reads 0xFF
  EXPECT_EQ(h.machine->pic().imr(), mask);
  EXPECT_FALSE(serial().portOpen());
}

TEST_F(SerialDriverTest, SpeedsMapToDivisorsAndBack) {
  struct Case {
    std::uint16_t speed, divisor, reported;
  };
  const Case cases[] = {{300, 384, 300},   {1200, 96, 1200},   {110, 96, 1200},   {0, 96, 1200},
                        {2400, 48, 2400},  {9600, 12, 9600},   {38400, 3, 38400}, {56000, 2, 56000},
                        {57600, 2, 56000}, {19200, 6, 19200}};
  for (const Case& c : cases) {
    serial().SetBaud(c.speed);
    EXPECT_EQ(uart().divisor(), c.divisor) << c.speed;
    EXPECT_EQ(serial().ReadBaud(), c.reported) << c.speed;
  }
  // A divisor missing from the table (110 baud) reads back as 0.
  uart().Out(0x3FB, 0x83);
  uart().Out(0x3F8, 1047 & 0xFF);
  uart().Out(0x3F9, 1047 >> 8);
  uart().Out(0x3FB, 0x03);
  EXPECT_EQ(serial().ReadBaud(), 0);
}

TEST_F(SerialDriverTest, LineParamsRoundTripAndUpperCaseTheParity) {
  serial().SetLineParams('e', 7, 1);
  char p;
  int d, s;
  serial().ReadLineParams(p, d, s);
  EXPECT_EQ(p, 'E');
  EXPECT_EQ(d, 7);
  EXPECT_EQ(s, 1);
  serial().SetLineParams('O', 8, 2);
  serial().ReadLineParams(p, d, s);
  EXPECT_EQ(p, 'O');
  EXPECT_EQ(d, 8);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(uart().lcr(), 0x0F);
}

TEST_F(SerialDriverTest, TimedReadsAndQuietLine) {
  const pc::Nanos t0 = h.world.now();
  EXPECT_EQ(serial().ReceiveByteTimeout(1), SerialDriver::kTimedOut);
  const pc::Nanos waited = h.world.now() - t0;
  EXPECT_GE(waited, pc::kSecond);
  EXPECT_LT(waited, pc::kSecond + 100 * pc::kMillisecond);
  h.HostSends("Q");
  EXPECT_EQ(serial().ReceiveByteTimeout(5), 'Q');
  EXPECT_TRUE(serial().WaitForQuiet(1));
}

TEST_F(SerialDriverTest, MacroStringSendsCrForBarAndPausesForTilde) {
  const pc::Nanos t0 = h.world.now();
  serial().SendMacroString("ATZ|~ATDT555|");
  const pc::Nanos took = h.world.now() - t0;
  EXPECT_EQ(h.TakeSent(), "ATZ\rATDT555\r");
  EXPECT_GE(took, 500 * pc::kMillisecond);
  EXPECT_LT(took, 600 * pc::kMillisecond);
}

TEST_F(SerialDriverTest, SendByteWaitsBoundedlyForCtsThenSendsAnyway) {
  // Each poll of the modem status is one call into the machine.
  const pc::Nanos poll = pc::MachineConfig{}.quantum;
  auto timed = [&](std::uint8_t b) {
    const pc::Nanos t0 = h.world.now();
    serial().SendByte(b);
    return h.world.now() - t0;
  };
  EXPECT_LT(timed('a'), 100 * poll);
  h.line.SetCts(false);
  const pc::Nanos held = timed('b');
  EXPECT_GE(held, 65536 * poll);               // it waited for CTS ...
  EXPECT_LT(held, 65536 * poll + 2000 * poll);  // ... no longer than its bound
  // CTS rising in the middle of the wait lets the byte go at once.
  h.world.AddPeer("modem", [&](pc::SimPeer& p) {
    p.Sleep(20 * pc::kMillisecond);
    h.line.SetCts(true);
  });
  const pc::Nanos raised = timed('c');
  EXPECT_GE(raised, 19 * pc::kMillisecond);
  EXPECT_LT(raised, 23 * pc::kMillisecond);
  EXPECT_EQ(h.TakeSent(), "abc");
}

TEST_F(SerialDriverTest, MaskByteFollowsTheSetting) {
  EXPECT_EQ(serial().MaskByte(0xE1), 0x61);
  h.app->settings.mask7 = false;
  EXPECT_EQ(serial().MaskByte(0xE1), 0xE1);
}

}  // namespace
}  // namespace vanto::test
