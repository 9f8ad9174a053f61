/*
 * Logs a simulated caller on and checks what the main menu and its echo page send back, and what
 * ends the call. Each test runs LogOn() before its first choice, then takes turns between typing
 * and waiting for the text that must follow.
 */
#include "session_fixture.h"

namespace hostsim::test {
namespace {

using MenuTest = SessionTest;

TEST_F(MenuTest, ListsItsEntriesAndRefusesUnknownChoices) {
  LogOn();
  for (const char* entry :
       {"Echo", "Colours", "Cursor", "VT52", "Queries", "Conference", "File library", "Pictures",
        "Forums", "Mail", "Bye"})
    EXPECT_NE(Output().find(entry), std::string::npos) << entry;
  Choose("11");
  ASSERT_TRUE(Expect("No such choice: 11"));
  ASSERT_TRUE(Expect("Enter choice !"));
}

TEST_F(MenuTest, ByeSaysGoodbyeAndDropsTheCarrier) {
  LogOn();
  // These 65 seconds must come back in the goodbye as one minute and five seconds, 0:01:05.
  RunFor(65 * pc::kSecond);
  Choose("bye");
  ASSERT_TRUE(Expect("Thank you for calling"));
  ASSERT_TRUE(Expect("Connect time 0:01:05."));
  ASSERT_TRUE(RunUntilEnded());
  EXPECT_FALSE(Carrier());
}

TEST_F(MenuTest, EchoPageTakesLinesEndedByCrOrCrLf) {
  LogOn();
  Choose("1");
  ASSERT_TRUE(Expect("an empty line returns to the menu."));
  Send("hello\r\n");  // a telnet client's line end is one line end, not two
  ASSERT_TRUE(Expect("You typed: hello\r\n"));
  Send("ab\bc\r");
  ASSERT_TRUE(Expect("You typed: ac\r\n"));
  Send("\r");
  ASSERT_TRUE(Expect("Main menu"));
}

TEST_F(MenuTest, AnIdleCallerIsHungUpOn) {
  options_.idle_timeout_ms = 120 * 1000;
  LogOn();
  RunFor(100 * pc::kSecond);
  Choose("");  // typing keeps the call alive
  // Together 200 seconds pass, more than the limit of 120, so the carrier holds only if the empty
  // choice restarted the count. About 20 seconds are then left, within the 30 that the next step
  // waits.
  RunFor(100 * pc::kSecond);
  EXPECT_TRUE(Carrier());
  ASSERT_TRUE(Expect("No input for a long time", 30 * pc::kSecond));
  ASSERT_TRUE(RunUntilEnded());
  EXPECT_FALSE(Carrier());
}

}  // namespace
}  // namespace hostsim::test
