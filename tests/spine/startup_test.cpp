// The spine: start-up, the main loop and the ways the program ends.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/popups.h"
#include "pc/keyboard.h"
#include "serial/serial_driver.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

using pc::kSecond;

TEST(StartUp, ShowsBannerAndInitialisingThenTheStatusLine) {
  VantoHarness h;
  h.Launch();
  // One second falls inside the two-second pause of start-up, while the banner is still up; the
  // further 1200 ms below carry the run past it.
  h.RunForMs(1000);
  EXPECT_NE(h.RowText(24).find("VANTO version 9.4d"), std::string::npos) << h.ScreenDump();
  EXPECT_EQ(h.RowText(25).substr(0, 21), "Initializing VANTO...");
  EXPECT_EQ(h.AttrAt(25, 1), 0x1F + 128);  // status colour, blinking
  EXPECT_EQ(h.AttrAt(24, 40), 0x1F);
  h.RunForMs(1200);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(24), "");
  const std::string status = h.Row(25);
  EXPECT_EQ(status.substr(0, 9), " 9600 N81");
  // The hint with its separator and spaces is 18 characters from index 41, which puts the closing
  // separator at 59.
  EXPECT_EQ(status.substr(41, 18), "\xB0 [Home] for Menu ");
  EXPECT_EQ(status.substr(59, 1), "\xB0");
  EXPECT_EQ(h.AttrAt(25, 80), 0x1F);
  EXPECT_EQ(h.CursorRow(), 1);
  EXPECT_EQ(h.CursorColumn(), 1);
}

TEST(StartUp, SettingsLeftOnThePortAppearUnchanged) {
  HarnessOptions o;
  o.line_speed_divisor = 48;  // 2400
  // In binary 0001 1010: the low two bits, 10, give 7 data bits, bit 2 clear gives one stop bit,
  // bit 3 turns parity on and bit 4 makes it even. The divisor above is 115200 / 48 = 2400.
  o.line_lcr = 0x1A;          // 7 data bits, even parity, 1 stop bit
  VantoHarness h(o);
  h.Start();
  EXPECT_EQ(h.Row(25).substr(0, 9), " 2400 E71");
}

TEST(StartUp, PortWithoutUartEndsWithErrorOpeningPort) {
  HarnessOptions o;
  // With no UART the interrupt enable register reads 0xFF, which OpenPort takes as a missing port.
  // The program still ends with exit code 0, so only the screen tells of the failure.
  o.com1 = false;
  VantoHarness h(o);
  h.Launch();
  ASSERT_TRUE(h.RunUntilExit());
  EXPECT_EQ(h.exit_code(), 0);
  EXPECT_TRUE(h.ScreenContains("Error opening port")) << h.ScreenDump();
  EXPECT_NE(h.RowText(1).find("VANTO version"), std::string::npos);
}

TEST(StartUp, UnreadableMacroAreaEndsCleanly) {
  HarnessOptions o;
  o.machine.heap_budget = 4096 + 1000;  // the ring fits, the macro area does not
  VantoHarness h(o);
  h.Launch();
  ASSERT_TRUE(h.RunUntilExit());
  EXPECT_TRUE(h.ScreenContains("Not enough memory")) << h.ScreenDump();
  // The port was given back on the way out.
  EXPECT_EQ(h.machine->pic().imr() & 0x10, 0x10);
}

struct ReceivedCase {
  // Used as the test's name by the suite below, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  std::string bytes;
  bool showControls;
  bool noise;
  std::string row1;
};

class ReceivedBytes : public ::testing::TestWithParam<ReceivedCase> {};

TEST_P(ReceivedBytes, ReachTheScreenAsTheTableSays) {
  const ReceivedCase& c = GetParam();
  VantoHarness h;
  h.Start();
  h.app->settings.showControls = c.showControls;
  h.app->settings.noise = c.noise;
  h.machine->speaker().ClearRecord();
  h.HostSends(c.bytes);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(1), c.row1) << h.ScreenDump();
}

// With the high bit masked, 0xC1 becomes 0x41, the letter A. A control shown as a mark takes the
// letter 0x40 above it: 0x01 gives ^A and 0x10 gives ^P.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceivedBytes,
    ::testing::Values(
        ReceivedCase{"Text", "Hello", false, true, "Hello"},
        ReceivedCase{"MaskedHighBit", "\xC1", false, true, "A"},
        ReceivedCase{"OtherControlIgnored", "a\x01\x02z", false, true, "az"},
        ReceivedCase{"ControlShownAsMark", "a\x01z", true, true, "a<^A>z"},
        ReceivedCase{"DleShownAsMark", "\x10", true, true, "<^P>"},
        ReceivedCase{"BackspaceRubsOut", "abc\x08", false, true, "ab"},
        ReceivedCase{"BellWithNoiseOffNotShown", "a\x07z", false, false, "az"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainLoop, BelWithNoiseOffMakesNoSoundButEndsTheWait) {
  VantoHarness h;
  h.Start();
  h.app->settings.noise = false;
  h.app->waitText = "ready";
  h.machine->speaker().ClearRecord();
  h.HostSends("xx\x07");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_TRUE(h.machine->speaker().tones().empty());
  // BEL puts the awaited text in place of the tail, so the xx received before it is gone and a
  // comparison with waitText succeeds.
  EXPECT_EQ(h.app->receivedTail, "ready");
}

TEST(MainLoop, ReceivedTailKeepsTheLast78Bytes) {
  VantoHarness h;
  h.Start();
  std::string text;
  for (int i = 0; i < 100; ++i) text.push_back(static_cast<char>('0' + i % 10));
  h.HostSends(text);
  ASSERT_TRUE(h.RunUntilIdle());
  // Of 100 bytes the first 22 are dropped and the rest stay in order of arrival.
  EXPECT_EQ(h.app->receivedTail, text.substr(100 - 78));
  EXPECT_EQ(h.app->lastReceived, '9');
}

TEST(MainLoop, TypedCharactersGoToTheHostAndEchoOnlyInHalfDuplex) {
  VantoHarness h;
  h.Start();
  h.TypeText("hi");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "hi");
  EXPECT_EQ(h.RowText(1), "");
  h.app->settings.fullDuplex = false;
  // Cleared first, so that the check at the end shows the Esc typed here setting it. Esc goes to
  // the host as well.
  h.app->macroAbort = false;
  h.TypeText("ok\x1b");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "ok\x1b");
  EXPECT_EQ(h.RowText(1).substr(0, 2), "ok");
  EXPECT_TRUE(h.app->macroAbort);
}

TEST(MainLoop, CarrierStartsAndStopsTheOnlineTimer) {
  VantoHarness h;
  // Set before Start, so that the main loop begins without a carrier and the timer field is blank.
  h.line.SetCarrier(false);
  h.Start();
  EXPECT_EQ(h.Row(25).substr(63, 8), "        ");
  h.line.SetCarrier(true);
  h.RunForMs(100);
  EXPECT_EQ(h.Row(25).substr(63, 8), "00:00:00");
  // With the 100 ms before it the carrier has been up for 61.1 seconds, shown as 00:01:01.
  h.RunForMs(61 * 1000);
  EXPECT_EQ(h.Row(25).substr(63, 8), "00:01:01");
  h.line.SetCarrier(false);
  h.RunForMs(100);
  EXPECT_EQ(h.Row(25).substr(63, 8), "        ");
  EXPECT_FALSE(h.app->online);
}

TEST(MainLoop, AFullRingHoldsBackTheLineInsteadOfLosingBytes) {
  VantoHarness h;
  h.Launch();
  h.RunForMs(500);  // the port is open; start-up pauses for two seconds
  std::string seen;
  // Installed during the pause, before the main loop takes anything from the ring, so that seen
  // collects the bytes from the first one on.
  h.app->hooks.displayCharHook = [&](std::uint8_t b) { seen.push_back(static_cast<char>(b)); };
  std::string bytes;
  for (int i = 0; i < 6000; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  h.HostSends(bytes);
  h.RunForMs(1000);
  EXPECT_EQ(h.app->serial->unread(), SerialDriver::kRingFull);
  // The ring holds 4095 and the UART one, which leaves 1904 of the 6000 waiting on the line. Once
  // the main loop empties the ring they follow, in order and without a gap.
  EXPECT_EQ(h.line.pending_to_machine(), 6000u - 4095u - 1u);  // one waits in the UART
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(seen, bytes);
}

TEST(Ending, AltXClearsPrintsTheBannerAndGivesThePortBack) {
  VantoHarness h;
  // Written before Start because opening the port saves this register for the close. While open it
  // reads 0x0B, so 0x03 at the end shows that the saved value came back.
  h.machine->uart(1)->Out(0x3FC, 0x03);  // DTR and RTS left on by an earlier program
  h.Start();
  h.Key(pc::key::Alt('x'));
  ASSERT_TRUE(h.RunUntilExit());
  EXPECT_EQ(h.exit_code(), 0);
  EXPECT_NE(h.RowText(1).find("VANTO version 9.4d"), std::string::npos);
  EXPECT_TRUE(h.ScreenContains("service marks"));
  EXPECT_TRUE(h.ScreenContains("CompuServe"));
  EXPECT_EQ(h.machine->pic().imr() & 0x10, 0x10);
  EXPECT_EQ(h.machine->uart(1)->mcr(), 0x03);  // as it was: DTR not lowered
  EXPECT_TRUE(h.line.dtr());
}

TEST(Ending, DropDtrLowersTheModemLines) {
  VantoHarness h;
  h.Start();
  // The setting is changed while the port is already open, so it has to be consulted at exit. Both
  // lines are checked because DTR and RTS are separate bits of the modem control register.
  h.app->settings.dropDtrOnExit = true;
  h.Key(pc::key::Alt('x'));
  ASSERT_TRUE(h.RunUntilExit());
  EXPECT_FALSE(h.line.dtr());
  EXPECT_FALSE(h.line.rts());
}

}  // namespace
}  // namespace vanto::test
