// VANTO's DOS shell with the machine's own COMMAND.COM as COMSPEC: Alt-A
// gives the DOS prompt on the same machine, commands run, and EXIT comes
// back to the terminal with the port, the screen and the clock as they were.
#include <gtest/gtest.h>

#include <string>

#include "core/app.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "serial/time_services.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

using pc::kSecond;

std::string Cells(const VantoHarness& h) {
  std::string s;
  for (int row = 1; row <= 24; ++row)
    for (int column = 1; column <= 80; ++column) {
      s.push_back(h.CharAt(row, column));
      s.push_back(static_cast<char>(h.AttrAt(row, column)));
    }
  return s;
}

struct PortState {
  std::uint8_t ier, lcr, mcr, mask;
  std::uint16_t divisor;
  pc::FarProc com1_vector, tick_vector;
  bool operator==(const PortState&) const = default;
};

PortState PortOf(VantoHarness& h) {
  pc::Uart8250& u = *h.machine->uart(1);
  return {u.ier(), u.lcr(), u.mcr(), h.machine->pic().imr(), u.divisor(),
          h.machine->GetVector(0x0C), h.machine->GetVector(0x1C)};
}

HarnessOptions MachineComspec() {
  HarnessOptions o;
  o.environment.emplace_back("COMSPEC", "M:\\COMMAND.COM");
  return o;
}

TEST(DosPrompt, AltAGivesTheMachinesPromptAndExitComesBackIntact) {
  VantoHarness h(MachineComspec());
  h.WriteFile("HELLO.TXT", "Hello from drive C\r\n");
  h.Start();
  h.HostSends("Terminal text before the shell\r\n");
  ASSERT_TRUE(h.RunUntilIdle());
  const PortState port = PortOf(h);
  ASSERT_NE(port.ier, 0) << "the port is not open";

  h.Key(pc::key::Alt('a'));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(1), "DOS Shell - enter EXIT to return to VANTO");
  EXPECT_EQ(h.RowText(h.CursorRow()), "C:\\>") << h.ScreenDump();
  EXPECT_EQ(h.RowText(25), "") << "the clock drew into the prompt's screen";

  // The host goes on sending while the user is at the prompt.
  h.HostSends("sent during the shell\r\n");
  h.TypeText("type hello.txt\r");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_TRUE(h.ScreenContains("Hello from drive C")) << h.ScreenDump();
  h.TypeText("dir\r");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_TRUE(h.ScreenContains("HELLO    TXT")) << h.ScreenDump();
  EXPECT_TRUE(h.ScreenContains(" Directory of C:\\")) << h.ScreenDump();
  EXPECT_EQ(PortOf(h), port);

  const pc::Nanos at_exit = h.world.now();
  h.TypeText("exit\r");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(PortOf(h), port);
  EXPECT_TRUE(h.app->time->showClock);
  h.RunForMs(1500);
  ASSERT_TRUE(h.RunUntilIdle());
  // What arrived meanwhile follows the old screen; the clock draws again,
  // on the machine's time.
  EXPECT_EQ(h.RowText(2), "sent during the shell") << h.ScreenDump();
  EXPECT_EQ(h.RowText(1), "Terminal text before the shell");
  int hour, minute, second, hundredths;
  h.machine->GetTime(hour, minute, second, hundredths);
  const std::uint32_t seconds = static_cast<std::uint32_t>(hour * 3600 + minute * 60 + second);
  EXPECT_EQ(h.Row(25).substr(72, 8), FormatTime("hh:mm:ss", seconds));
  EXPECT_GT(h.world.now(), at_exit + kSecond);
}

TEST(DosPrompt, AMacroCommandRunsOnTheMachineAndReturnsAtOnce) {
  VantoHarness h(MachineComspec());
  h.WriteFile("VANTO.FKS", "@O md made\r\n");
  h.Start();
  h.HostSends("some text");
  ASSERT_TRUE(h.RunUntilIdle());
  const std::string screen = Cells(h);
  h.Key(pc::key::F(1));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_TRUE(std::filesystem::is_directory(h.drive_c() / "made"));
  EXPECT_EQ(Cells(h), screen);
  EXPECT_EQ(h.machine->last_exit_code(), 0);
}

}  // namespace
}  // namespace vanto::test
