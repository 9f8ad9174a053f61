// The serial driver sending on a paced line with the machine on a host's
// clock: its transmitter waits are bounded by a count of port reads, as a
// period program's are, and each read takes the bus's time, so that what it
// sends back to back (an identification reply, typed keys, a macro with the
// modem's set-up) reaches the line whole at every speed the program sets.
#include <gtest/gtest.h>

#include <string>

#include "host_like_world.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "pc/sim/loopback_line.h"
#include "serial/output_hooks.h"
#include "serial/serial_driver.h"
#include "serial/settings.h"

namespace vanto::test {
namespace {

constexpr std::uint16_t kLsr = 0x3F8 + 5;

class PacedSendingTest : public ::testing::Test {
 protected:
  PacedSendingTest() {
    hooks_.displayCharHook = [this](std::uint8_t b) { shown_ += static_cast<char>(b); };
    hooks_.displayStringHook = [this](std::string_view s) { shown_ += s; };
  }

  // The transmitter empty: the last byte has left.
  void Drain() {
    while (!(machine_.In8(kLsr) & 0x40)) {
    }
  }

  // COM1 on a paced line.
  static pc::MachineConfig WithLine(pc::LoopbackLine& line) {
    line.set_paced(true);
    pc::MachineConfig config;
    config.com[0] = &line;
    return config;
  }

  pc::test::FastHostClock host_;
  pc::LoopbackLine line_;
  pc::test::HostLikeWorld world_{host_, line_};
  pc::MachineConfig config_ = WithLine(line_);
  pc::Machine machine_{host_, world_, config_};
  pc::ScreenKit kit_{machine_};
  OutputHooks hooks_;
  TerminalSettings settings_;
  SerialDriver serial_{machine_, kit_, hooks_, settings_};
  std::string shown_;
};

TEST_F(PacedSendingTest, WhatIsSentBackToBackArrivesWholeAtEverySpeed) {
  std::string keys;
  for (int i = 0; i < 200; ++i) keys += static_cast<char>('a' + i % 26);
  struct Sending {
    const char* what;
    void (*send)(SerialDriver&, const std::string&);
    std::string bytes, arrives;
    pc::Nanos pause = 0;  // the macro's ~, half a second
  };
  const Sending sendings[] = {
      {"the identification reply", [](SerialDriver& s, const std::string& b) { s.SendStringEchoing(b); },
       "#CM1,VANTO8.9,CC,CA,AC,GH,GM,GF,PB,DT,+2390\r", "#CM1,VANTO8.9,CC,CA,AC,GH,GM,GF,PB,DT,+2390\r"},
      {"typed keys",
       [](SerialDriver& s, const std::string& b) {
         for (const char c : b) s.SendByte(static_cast<std::uint8_t>(c));
       },
       keys, keys},
      {"a macro with the modem's set-up", [](SerialDriver& s, const std::string& b) { s.SendMacroString(b); },
       "ATE1Q0V1S0=0S7=50|~ATDT555-1234|", "ATE1Q0V1S0=0S7=50\rATDT555-1234\r", 500 * pc::kMillisecond},
  };
  ASSERT_TRUE(serial_.OpenPort(1));
  // Every speed the program sets; anything above 38400 programs 57600.
  for (const std::uint16_t speed : {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600}) {
    serial_.SetBaud(speed);
    serial_.SetLineParams('N', 8, 1);
    const pc::Nanos char_time = line_.settings().char_time();
    for (const Sending& s : sendings) {
      SCOPED_TRACE(std::to_string(speed) + ": " + s.what);
      line_.ClearSentLog();
      const pc::Nanos start = machine_.clock().Now();
      s.send(serial_, s.bytes);
      Drain();
      EXPECT_EQ(line_.sent_log(), s.arrives);
      // On the line at its pace, the pause on the same clock (the byte
      // before it goes out meanwhile), and not much longer.
      const pc::Nanos took = machine_.clock().Now() - start;
      const std::size_t overlapped = s.pause ? 2 : 1;
      EXPECT_GE(took, (s.arrives.size() - overlapped) * char_time + s.pause);
      EXPECT_LT(took, s.arrives.size() * char_time + s.pause + 100 * pc::kMillisecond);
    }
  }
  EXPECT_EQ(shown_, "") << "nothing came back to show";
}

}  // namespace
}  // namespace vanto::test
