#include "pc/uart8250.h"

#include <gtest/gtest.h>

#include "pc/pic8259.h"
#include "pc/sim/loopback_line.h"

namespace pc {
namespace {

using namespace uart;

class UartTest : public ::testing::Test {
 protected:
  UartTest() : uart_(0x3F8, 4, line_, pic_, clock_) {
    pic_.Out(Pic8259::kDataPort, 0);
    Out(kMcr, kMcrDtr | kMcrRts);
  }
  std::uint8_t In(int offset) { return uart_.In(static_cast<std::uint16_t>(0x3F8 + offset)); }
  void Out(int offset, std::uint8_t v) { uart_.Out(static_cast<std::uint16_t>(0x3F8 + offset), v); }
  // The machine's part at a safe point: the line had its turn.
  void Service() {
    uart_.LineMayHaveChanged();
    uart_.Service(clock_.Now());
  }

  SimClock clock_;
  Pic8259 pic_;
  LoopbackLine line_;
  Uart8250 uart_;
};

TEST_F(UartTest, DivisorLatchAndLineControlReachTheLine) {
  Out(kLcr, 0x80);
  Out(kRbrThr, 0x30);
  Out(kIer, 0x00);
  Out(kLcr, 0x1A);  // 7 data bits, even parity, 1 stop
  EXPECT_EQ(uart_.divisor(), 0x30);
  EXPECT_EQ(line_.settings().bits_per_second(), 2400u);
  EXPECT_EQ(line_.settings().data_bits, 7);
  EXPECT_EQ(line_.settings().parity, 'E');
  Out(kLcr, 0x80);
  EXPECT_EQ(In(kRbrThr), 0x30);
  EXPECT_EQ(In(kIer), 0x00);
  Out(kLcr, 0x03);
  // 7 data bits: 10 bits a character at 2400 bit/s.
  Out(kLcr, 0x1A);
  EXPECT_EQ(line_.settings().char_time(), 10 * kSecond / 2400);
}

// A line with settings of its own, as a real device has when it is opened.
class SetLine final : public SerialLine {
 public:
  explicit SetLine(std::optional<LineSettings> initial) : initial_(initial) {}
  bool Readable() override { return false; }
  std::uint8_t Read() override { return 0; }
  void Write(std::uint8_t) override {}
  std::optional<LineSettings> InitialSettings() const override { return initial_; }
  void Configure(const LineSettings& s) override { configured.push_back(s); }
  ModemInputs Inputs() override { return {}; }
  std::string Describe() const override { return "set"; }
  std::vector<LineSettings> configured;

 private:
  std::optional<LineSettings> initial_;
};

TEST(UartPowerOn, StartsWithTheLinesOwnSettingsAndLeavesThemOnIt) {
  struct Case {
    std::optional<LineSettings> initial;
    std::uint16_t divisor;
    std::uint8_t lcr;
  };
  const Case cases[] = {
      {std::nullopt, 12, 0x03},                          // nothing of its own: 9600 8N1
      {LineSettings{48, 7, 'E', 2, false}, 48, 0x1E},    // 2400 7E2
      {LineSettings{1047, 8, 'O', 1, false}, 1047, 0x0B},
      {LineSettings{1, 5, 'M', 1, false}, 1, 0x28},
      {LineSettings{384, 6, 'S', 2, false}, 384, 0x3D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    SimClock clock;
    Pic8259 pic;
    SetLine line(c.initial);
    Uart8250 uart(0x3F8, 4, line, pic, clock);
    EXPECT_EQ(uart.divisor(), c.divisor);
    EXPECT_EQ(uart.lcr(), c.lcr);
    ASSERT_EQ(line.configured.size(), 1u);
    if (c.initial) {
      EXPECT_EQ(line.configured[0], *c.initial);  // what the device had stays on it
    }
  }
}

TEST_F(UartTest, ReceivedDataWaitsOnTheLineUntilRbrIsRead) {
  Out(kMcr, 0);
  line_.PeerWrite("AB");
  Service();
  EXPECT_EQ(In(kLsr) & kLsrDataReady, 0);  // DTR low: the modem holds everything
  Out(kMcr, kMcrDtr);
  Service();
  EXPECT_EQ(In(kLsr) & kLsrDataReady, kLsrDataReady);
  EXPECT_EQ(line_.pending_to_machine(), 1u);  // B waits; no overrun
  EXPECT_EQ(In(kRbrThr), 'A');
  EXPECT_EQ(In(kLsr) & kLsrDataReady, 0);
  Service();
  EXPECT_EQ(In(kRbrThr), 'B');
  EXPECT_EQ(In(kLsr) & (kLsrOverrun | kLsrDataReady), 0);
}

TEST_F(UartTest, InterruptIdentificationOrderAndOut2Gate) {
  Out(kIer, kIerReceivedData | kIerTransmitterEmpty | kIerModemStatus);
  EXPECT_FALSE(uart_.interrupt_output());  // OUT2 low: the card keeps the line quiet
  Out(kMcr, kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_TRUE(uart_.interrupt_output());
  EXPECT_EQ(In(kIir), kIirTransmitterEmpty);  // reading it acknowledges THRE
  line_.PeerWrite("x");
  line_.SetCarrier(false);
  Service();
  EXPECT_EQ(In(kIir), kIirReceivedData);  // data outranks modem status
  In(kRbrThr);
  EXPECT_EQ(In(kIir), kIirModemStatus);
  const std::uint8_t msr = In(kMsr);
  EXPECT_EQ(msr & kMsrDeltaDcd, kMsrDeltaDcd);
  EXPECT_EQ(msr & kMsrDcd, 0);
  EXPECT_EQ(In(kIir), kIirNonePending);
  EXPECT_FALSE(uart_.interrupt_output());
  EXPECT_TRUE(line_.dtr());
  EXPECT_TRUE(line_.rts());
}

TEST_F(UartTest, PacedLineDeliversAtTheProgrammedSpeed) {
  line_.set_paced(true);
  Out(kLcr, 0x80);
  Out(kRbrThr, 12);  // 9600 bit/s, 8N1: about 1.04 ms a character
  Out(kLcr, 0x03);
  line_.PeerWrite("ab");
  Service();
  EXPECT_EQ(In(kRbrThr), 'a');
  Service();
  EXPECT_EQ(In(kLsr) & kLsrDataReady, 0);  // too early for the next one
  auto next = uart_.NextEvent(clock_.Now());
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*next, 10 * kSecond / 9600);
  clock_.SkipTo(*next);
  Service();
  EXPECT_EQ(In(kRbrThr), 'b');
  // The transmitter holds a second byte behind the one being sent.
  Out(kRbrThr, '1');
  Out(kRbrThr, '2');
  EXPECT_EQ(line_.PeerReadAll(), "1");
  EXPECT_EQ(In(kLsr) & kLsrThrEmpty, 0);
  clock_.Spend(10 * kSecond / 9600);
  Service();
  EXPECT_EQ(line_.PeerReadAll(), "2");
}

TEST_F(UartTest, LoopbackTiesOutputsToInputsAndKeepsTheLineQuiet) {
  Out(kMcr, kMcrLoop | kMcrRts | kMcrOut2);
  Out(kRbrThr, 'Z');
  EXPECT_EQ(line_.PeerReadAll(), "");
  EXPECT_EQ(In(kRbrThr), 'Z');
  const std::uint8_t msr = In(kMsr);
  EXPECT_EQ(msr & 0xF0, kMsrCts | kMsrDcd);
  Out(kScr, 0x5A);
  EXPECT_EQ(In(kScr), 0x5A);
}

}  // namespace
}  // namespace pc
