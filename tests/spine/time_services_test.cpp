// Interrupt slots, the clock and the timers, time formatting.
#include <gtest/gtest.h>

#include "pc/kit/screen_kit.h"
#include "serial/time_services.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

// Each run of letters takes as many digits as it has letters. 3661 is one hour, one minute and one
// second; 36000 is ten hours, so a single h keeps only the 0; 7260 is 2:01, which HHH pads to 002.
TEST(FormatTime, FillsEachRunWithItsField) {
  EXPECT_EQ(FormatTime("hh:mm:ss", 3661), "01:01:01");
  EXPECT_EQ(FormatTime("hh:mm:ss", 86399), "23:59:59");
  EXPECT_EQ(FormatTime("h:mm", 36000), "0:00");  // the last digits when narrower
  EXPECT_EQ(FormatTime("HHH MM", 7260), "002 01");
}

// The string is changed in place, so each case copies its text first. A full field goes to 00 and
// carries left, and 23:59:59 wraps to midnight.
TEST(IncrementTime, CarriesThroughEveryField) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {{"00:00:59", "00:01:00"}, {"00:59:59", "01:00:00"},
                        {"09:59:59", "10:00:00"}, {"23:59:59", "00:00:00"},
                        {"12:34:56", "12:34:57"}};
  for (const Case& c : cases) {
    std::string t = c.before;
    IncrementTime(t);
    EXPECT_EQ(t, c.after) << c.before;
  }
}

class TimeTest : public ::testing::Test {
 protected:
  // The start time has to be in the options before the harness is built from them.
  void Start(std::uint32_t seconds) {
    HarnessOptions o;
    o.machine.start_seconds = seconds;
    h = std::make_unique<VantoHarness>(o);
    h->Start();
  }
  // Row is indexed from 0, so offset 72 is screen column 73.
  std::string Clock() const { return h->Row(25).substr(72, 8); }
  std::unique_ptr<VantoHarness> h;
};

TEST_F(TimeTest, ClockRunsOnTheTickAndPassesMidnight) {
  Start(23 * 3600 + 59 * 60 + 50);
  // Start-up took a little over two seconds.
  EXPECT_EQ(Clock(), "23:59:52");
  h->RunForMs(8000);
  EXPECT_EQ(Clock(), "00:00:00");
}

// The tick handler on its own, called tick by tick.
TEST(TickHandler, CountsASecondEvery4495Over247Ticks) {
  HarnessOptions o;
  o.machine.start_seconds = 0;
  VantoHarness h(o);
  pc::ScreenKit kit(*h.machine);
  TimeServices time(*h.machine, kit);
  time.Init();
  // Column 73 of row 25 is where the Row(25).substr(72, 8) checks below look.
  time.StartClock(73, 25, 0x1F);
  ASSERT_TRUE(time.clock().installed);
  pc::Registers regs;
  auto tick = [&](int n) {
    for (int i = 0; i < n; ++i) h.machine->Interrupt(0x1C, regs);
  };
  // 4495 / 247 is about 18.2 ticks a second, so 18 ticks fall just short and the 19th completes
  // the second.
  tick(18);
  EXPECT_EQ(time.clock().text, "00:00:00");
  tick(1);
  EXPECT_EQ(time.clock().text, "00:00:01");
  tick(4495 - 19);
  EXPECT_EQ(time.clock().text, "00:04:07");  // 247 seconds in 4495 ticks
  EXPECT_EQ(h.Row(25).substr(72, 8), "00:04:07");
  // Not drawn while switched off, still counted.
  time.showClock = false;
  // This brings the count to 494 seconds, 00:08:14, while the screen keeps the old text. The 19
  // ticks below reach second 495 and draw 00:08:15.
  tick(4495);
  EXPECT_EQ(h.Row(25).substr(72, 8), "00:04:07");
  time.showClock = true;
  tick(19);
  EXPECT_EQ(h.Row(25).substr(72, 8), "00:08:15");
  time.RestoreAllSlots();
}

TEST_F(TimeTest, SlotsRefuseBadNumbersAndGiveVectorsBackInOrder) {
  Start(0);
  TimeServices& t = *h->app->time;
  pc::Machine& m = *h->machine;
  const pc::FarProc original = m.GetVector(0x60);
  int dummy = 0;
  const pc::FarProc mine{[](void*, pc::Registers&) {}, &dummy};
  EXPECT_FALSE(t.InstallSlot(0x60, 0, mine));
  EXPECT_FALSE(t.InstallSlot(0x60, 21, mine));
  EXPECT_FALSE(t.InstallSlot(0x60, 20, mine));  // the clock's
  EXPECT_EQ(m.GetVector(0x60), original);
  ASSERT_TRUE(t.InstallSlot(0x60, 3, mine));
  int other = 0;
  const pc::FarProc second{[](void*, pc::Registers&) {}, &other};
  ASSERT_TRUE(t.InstallSlot(0x60, 4, second));  // taken over twice
  EXPECT_EQ(m.GetVector(0x60), second);
  // The order matters: slot 3 holds the original vector and slot 4 holds slot 3's handler.
  // Restoring 3 before 4 would leave `mine` installed.
  t.RestoreAllSlots();  // 20 down to 1: slot 4 first, then slot 3
  EXPECT_EQ(m.GetVector(0x60), original);
  EXPECT_FALSE(t.clock().installed && t.slot(20).inUse);
}

TEST_F(TimeTest, TimerOneWrapsAfterADayOnLine) {
  Start(0);
  TimeServices& t = *h->app->time;
  EXPECT_EQ(h->Row(25).substr(63, 8), "00:00:00");
  // Stops three seconds short of a day; the gain carries the timer past 24 hours, so it must have
  // wrapped. Only hours and minutes are compared, as the exact gain is not fixed here.
  h->RunFor(static_cast<pc::Nanos>(86400 - 3) * pc::kSecond);
  // The displays gain about 0.05%: 40 s in a day.
  const std::string shown = h->Row(25).substr(63, 8);
  EXPECT_EQ(shown.substr(0, 5), "00:00") << shown;
  EXPECT_TRUE(t.timer(1).active);
}

TEST_F(TimeTest, ExitRoutinesGiveTheTickVectorBack) {
  Start(0);
  // Taken after start-up, when the running clock already owns the tick vector.
  const pc::FarProc clock_vector = h->machine->GetVector(0x1C);
  h->Key(pc::key::Alt('x'));
  ASSERT_TRUE(h->RunUntilExit());
  EXPECT_NE(h->machine->GetVector(0x1C), clock_vector);
  EXPECT_FALSE(h->app->time->slot(20).inUse);
}

}  // namespace
}  // namespace vanto::test
