/*
 * Runs a polling echo program and scripted peers together on one simulated clock, and checks that
 * they exchange data, idle through long spans and stop on request. The fixture starts the program;
 * each test then adds peers or types keys and lets the world run to a condition or a time limit.
 * Peers reach the program only through the loopback line.
 */
#include "pc/sim/sim_world.h"

#include <gtest/gtest.h>

#include "pc/sim/loopback_line.h"

namespace pc {
namespace {

// A tiny program that polls the UART and echoes every byte upper-cased,
// yielding when there is nothing to do; Esc on the keyboard ends it.
int EchoProgram(Machine& m) {
  // The loop has no exit of its own; Halt leaves it from inside, and RunProgram turns that into
  // the exit code.
  return RunProgram(m.exits(), [&] {
    m.Out8(0x3FC, 0x03);  // DTR and RTS: the modem passes data on
    for (;;) {
      bool busy = false;
      if (m.KeyWaiting()) {
        if (m.ReadKey() == key::kEsc) Halt(3);
        busy = true;
      }
      if (m.In8(0x3FD) & 1) {
        const std::uint8_t b = m.In8(0x3F8);
        // Bit 5 of the line status is set once the transmitter can take a byte; writing sooner
        // could overwrite the one before.
        while (!(m.In8(0x3FD) & 0x20)) {
        }
        m.Out8(0x3F8, static_cast<std::uint8_t>(b >= 'a' && b <= 'z' ? b - 32 : b));
        busy = true;
      }
      if (!busy) m.Yield();
    }
  });
}

class SimWorldTest : public ::testing::Test {
 protected:
  SimWorldTest() {
    config_.com[0] = &line_;
    machine_ = std::make_unique<Machine>(world_.clock(), world_, config_);
    world_.Attach(*machine_);
    // Started last, since the program uses the machine from its first step.
    world_.StartProgram([this] { return EchoProgram(*machine_); });
  }
  // The machine and the line are destroyed before world_, so the program and peers that use them
  // must be ended first.
  ~SimWorldTest() override { world_.Shutdown(); }
  MachineConfig config_;
  SimWorld world_;
  LoopbackLine line_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(SimWorldTest, PeerAndProgramTalkOnSimulatedTime) {
  std::string heard;
  world_.AddPeer("host", [&](SimPeer& peer) {
    peer.Sleep(5 * kSecond);
    line_.PeerWrite("hello");
    while (heard.size() < 5) {
      ASSERT_TRUE(peer.WaitFor([&] { return line_.PeerReadable(); }, 10 * kSecond));
      heard += static_cast<char>(line_.PeerRead());
    }
  });
  EXPECT_TRUE(world_.RunUntil([&] { return heard.size() == 5; }, 60 * kSecond));
  EXPECT_EQ(heard, "HELLO");
  EXPECT_GE(world_.now(), 5 * kSecond);
  // The reply has to come within 50 ms of the peer's five-second sleep, which leaves time for five
  // characters each way but not for a stalled poll.
  EXPECT_LT(world_.now(), 5 * kSecond + 50 * kMillisecond);
}

TEST_F(SimWorldTest, IdleProgramLetsHoursPassQuicklyAndKeysEndIt) {
  world_.RunFor(3600 * kSecond);
  EXPECT_TRUE(world_.program_running());
  EXPECT_EQ(world_.now(), 3600 * kSecond);
  EXPECT_TRUE(world_.RunUntilIdle());
  // 'x' is read and dropped; Esc then halts with code 3.
  world_.Type({key::Char('x'), key::kEsc});
  EXPECT_TRUE(world_.RunUntilExit(kSecond));
  EXPECT_EQ(world_.exit_code(), 3);
}

TEST_F(SimWorldTest, ShutdownUnwindsARunningProgramAndABlockedPeer) {
  bool peer_unwound = false;
  world_.AddPeer("silent", [&](SimPeer& peer) {
    // Its destructor sets the flag, which shows that the peer's stack was unwound and not just
    // abandoned.
    struct Flag {
      bool& f;
      ~Flag() { f = true; }
    } flag{peer_unwound};
    // The condition never holds and the limit is far beyond the one second run below, so the peer
    // is still blocked at Shutdown.
    peer.WaitFor([] { return false; }, 1000 * kSecond);
  });
  world_.RunFor(kSecond);
  world_.Shutdown();
  EXPECT_TRUE(peer_unwound);
  // The program never reached Halt, so it has no code of its own and -1 is reported.
  EXPECT_EQ(world_.exit_code(), -1);
}

}  // namespace
}  // namespace pc
