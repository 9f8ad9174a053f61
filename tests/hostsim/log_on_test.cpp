#include "session_fixture.h"

namespace hostsim::test {
namespace {

using LogOnTest = SessionTest;

TEST_F(LogOnTest, WaitsForEnterThenAcceptsTheAccountWithoutEchoingThePassword) {
  Start();
  ASSERT_TRUE(Expect("Press Enter to log on."));
  RunFor(30 * pc::kSecond);
  EXPECT_EQ(Rest().find("User ID"), std::string::npos) << "prompted before the caller was there";

  Send("\r");
  ASSERT_TRUE(Expect("User ID: "));
  Send("guest\r");  // user IDs are not case-sensitive
  ASSERT_TRUE(Expect("Password: "));
  EXPECT_NE(last().find("guest\r\n"), std::string::npos) << "the user ID is echoed";
  Send("demo\r");
  ASSERT_TRUE(Expect("logged on as"));
  EXPECT_EQ(last().find("demo"), std::string::npos) << "the password was echoed";
  ASSERT_TRUE(Expect("Main menu"));
  ASSERT_TRUE(Expect("Enter choice !"));
  EXPECT_TRUE(Carrier());
}

// A terminal macro waits for a prompt's text; a received ESC ends such a
// wait at once, so nothing between the caller's Enter and the password
// prompt may hold one.
TEST_F(LogOnTest, PromptsAreFreeOfEscapesSoMacroWaitsHold) {
  Start();
  ASSERT_TRUE(Expect("Press Enter"));
  Send("\r");
  Send("GUEST\r");  // typed ahead, as a fast macro would
  ASSERT_TRUE(Expect("Password: "));
  EXPECT_EQ(last().find('\x1b'), std::string::npos) << last();
  Send("demo\r");
  ASSERT_TRUE(Expect("Enter choice !"));
}

TEST_F(LogOnTest, WrongAnswersGetARetryAndTheThirdFailureHangsUp) {
  Start();
  ASSERT_TRUE(Expect("Press Enter"));
  Send("\r");
  struct Attempt {
    const char* user;
    const char* password;
  };
  const Attempt wrong[] = {{"GUEST", "DEMO"}, {"NOBODY", "demo"}};
  for (const Attempt& a : wrong) {
    ASSERT_TRUE(Expect("User ID: "));
    Send(std::string(a.user) + "\r");
    ASSERT_TRUE(Expect("Password: "));
    Send(std::string(a.password) + "\r");
    ASSERT_TRUE(Expect("Invalid user ID or password, please try again."));
  }
  ASSERT_TRUE(Expect("User ID: "));
  Send("GUEST\rwrong\r");
  ASSERT_TRUE(Expect("Too many failed attempts."));
  ASSERT_TRUE(RunUntilEnded());
  EXPECT_FALSE(Carrier());
  EXPECT_EQ(Output().find("Main menu"), std::string::npos);
}

TEST_F(LogOnTest, TheAccountIsASetting) {
  options_.user_id = "70000,1";
  options_.password = "Secret";
  Start();
  ASSERT_TRUE(Expect("Press Enter"));
  Send("\rGUEST\rdemo\r");
  ASSERT_TRUE(Expect("Invalid user ID or password"));
  Send("70000,1\rSecret\r");
  ASSERT_TRUE(Expect("logged on as"));
  ASSERT_TRUE(Expect("70000,1"));
}

TEST_F(LogOnTest, ACallerWhoHangsUpEndsTheSession) {
  Start();
  ASSERT_TRUE(Expect("Press Enter"));
  line_.SetOutputs(true, true);  // the terminal opens its port
  Send("\r");
  ASSERT_TRUE(Expect("User ID: "));
  line_.SetOutputs(false, false);  // and drops DTR: the modem hangs up
  ASSERT_TRUE(RunUntilEnded());
}

}  // namespace
}  // namespace hostsim::test
