// The machine on a host's clock: a program that waits for a device by
// reading its port a bounded number of times waits as long as it did on a
// PC, because each of those reads takes the bus's time; the host meanwhile
// rests instead of spinning, and the program's other work costs the host's
// time only.
#include <gtest/gtest.h>

#include <string>

#include "host_like_world.h"
#include "pc/machine.h"
#include "pc/sim/loopback_line.h"

namespace pc {
namespace {

using test::FastHostClock;
using test::HostLikeWorld;

constexpr std::uint16_t kBase = 0x3F8;
constexpr std::uint16_t kLsr = kBase + 5, kMsr = kBase + 6;

class BusTimeTest : public ::testing::Test {
 protected:
  BusTimeTest() {
    line_.set_paced(true);
    config_.com[0] = &line_;
    machine_ = std::make_unique<Machine>(host_, world_, config_);
  }
  // 8N1 at `bps`, DTR, RTS and OUT2 on, no interrupts.
  void Program(std::uint32_t bps) {
    Machine& m = *machine_;
    const auto divisor = static_cast<std::uint16_t>(LineSettings::kUartClock / bps);
    m.Out8(kBase + 3, 0x80);
    m.Out8(kBase, static_cast<std::uint8_t>(divisor));
    m.Out8(kBase + 1, static_cast<std::uint8_t>(divisor >> 8));
    m.Out8(kBase + 3, 0x03);
    m.Out8(kBase + 4, 0x0B);
  }
  // As a period program sends: at most 65536 looks at the transmitter and
  // as many at CTS, then the byte goes whatever they found.
  void SendByte(std::uint8_t b) {
    Machine& m = *machine_;
    for (std::uint32_t i = 0; i < 65536 && !(m.In8(kLsr) & 0x20); ++i) {
    }
    for (std::uint32_t i = 0; i < 65536 && !(m.In8(kMsr) & 0x10); ++i) {
    }
    m.DisableInterrupts();
    m.Out8(kBase, b);
    m.EnableInterrupts();
  }

  FastHostClock host_;
  LoopbackLine line_;
  HostLikeWorld world_{host_, line_};
  MachineConfig config_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(BusTimeTest, BytesSentBackToBackReachAPacedLineWholeAtTheLinesPace) {
  const std::string text = "#CM1,VANTO8.9,CC,CA,AC,GH,GM,GF,PB,DT,+2390\r";
  for (const std::uint32_t bps : {300u, 1200u, 2400u, 9600u, 19200u, 38400u, 57600u, 115200u}) {
    SCOPED_TRACE(bps);
    Program(bps);
    line_.ClearSentLog();
    world_.rested = 0;
    const Nanos char_time = line_.settings().char_time();
    const Nanos start = host_.peek();
    for (const char c : text) SendByte(static_cast<std::uint8_t>(c));
    // The last byte leaves in its own time.
    while (!(machine_->In8(kLsr) & 0x40)) {
    }
    const Nanos took = host_.peek() - start;
    EXPECT_EQ(line_.sent_log(), text);
    // Each byte took its character time on the line, in the host's time.
    EXPECT_GE(took, (text.size() - 1) * char_time);
    EXPECT_LE(took, text.size() * char_time + 2 * kMillisecond);
    // And the host rested through most of it rather than spinning.
    EXPECT_GT(world_.rested, took / 2);
    EXPECT_LE(machine_->clock().lead(), 2 * kMillisecond);
  }
}

TEST_F(BusTimeTest, TheCtsWaitLastsItsBoundInTheMachinesTimeAndEndsWhenCtsRises) {
  Program(9600);
  line_.SetCts(false);
  Nanos start = machine_->clock().Now();
  SendByte('a');
  // 65536 reads of a microsecond each (the first one finds the port as it
  // is), on the machine's clock and, as the host rests while the machine is
  // ahead, on the host's.
  const Nanos waited = machine_->clock().Now() - start;
  EXPECT_GE(waited, 65535 * kPortAccessTime);
  EXPECT_LT(waited, 70 * kMillisecond);
  EXPECT_GT(world_.rested, waited / 2);

  world_.cts_at = host_.peek() + 20 * kMillisecond;
  start = host_.peek();
  SendByte('b');
  EXPECT_GE(host_.peek() - start, 20 * kMillisecond);
  EXPECT_LT(host_.peek() - start, 23 * kMillisecond);
  EXPECT_EQ(line_.sent_log(), "ab");
}

TEST_F(BusTimeTest, WaitingForTheRetraceRestsTheHost) {
  Machine& m = *machine_;
  world_.rested = 0;
  const Nanos start = host_.peek();
  // Out of the retrace first, then into the next one: at most a frame.
  while (m.In8(0x3DA) & 0x08) {
  }
  while (!(m.In8(0x3DA) & 0x08)) {
  }
  const Nanos took = host_.peek() - start;
  EXPECT_LT(took, 20 * kMillisecond);
  EXPECT_GT(world_.rested, took / 2);
}

TEST_F(BusTimeTest, WorkThatIsNotWaitingCostsOnlyTheHostsTime) {
  Machine& m = *machine_;
  Program(2400);
  // As a receive handler reads: the interrupt identification and the data
  // in turn, then the modem status once in every pass of a loop.
  for (int i = 0; i < 100000; ++i) {
    m.In8(kBase + 2);
    m.In8(kBase);
    if (i % 4 == 0) {
      m.KeyWaiting();
      m.In8(kMsr);
    }
  }
  EXPECT_EQ(m.clock().lead(), 0u);
  EXPECT_EQ(world_.rested, 0u);
}

}  // namespace
}  // namespace pc
