// Members of the service: signing up with NEW, logging on with the ID the
// service gave, and the guest account beside them.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "store_session.h"

namespace hostsim::test {
namespace {

using MembersTest = StoreSessionTest;

TEST_F(MembersTest, ANewMemberGetsAnIdThatLogsOnWithHisPassword) {
  auto rig = Caller();
  rig->Send("new\r");
  ASSERT_TRUE(rig->Expect("Name: "));
  EXPECT_EQ(rig->last().find('\x1b'), std::string::npos) << "a macro waits for these prompts";
  rig->Send("Ada Lovelace\r");
  ASSERT_TRUE(rig->Expect("Password: "));
  rig->Send("analytical\r");
  ASSERT_TRUE(rig->Expect("Password again: "));
  rig->Send("analytical\r");
  ASSERT_TRUE(rig->Expect("Your user ID is 70001,10\r\n"));
  EXPECT_EQ(rig->Output().find("analytical"), std::string::npos) << "the password was echoed";
  rig->Send("\r");
  ASSERT_TRUE(rig->Expect("logged on as \x1b[1;33mAda Lovelace (70001,10)"));
  ASSERT_TRUE(rig->Expect("Enter choice !"));

  // The ID logs on with that password, and with no other.
  auto again = LoggedOn("70001,10", "analytical");
  EXPECT_NE(again->Output().find("logged on as \x1b[1;33mAda Lovelace (70001,10)"),
            std::string::npos);
  auto wrong = Caller();
  wrong->Send("70001,10\rAnalytical\r");
  ASSERT_TRUE(wrong->Expect("Invalid user ID or password, please try again."));

  // Only a hash of it is stored.
  const auto member = store_->FindMember("70001,10");
  ASSERT_TRUE(member);
  EXPECT_EQ(member->password_hash.find("analytical"), std::string::npos);
  std::string files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    files += s.str();
  }
  EXPECT_NE(files.find("Ada Lovelace"), std::string::npos) << "the store holds the name";
  EXPECT_EQ(files.find("analytical"), std::string::npos) << "the store holds the password";
}

// A first-time caller learns at the log-on how to become a member; a
// service that keeps no members says nothing of it.
TEST_F(MembersTest, TheLogOnTellsANewCallerHowToSignUp) {
  auto rig = Caller();
  const std::string hint = "Give NEW as your user ID to sign up as a member.";
  EXPECT_NE(rig->last().find(hint), std::string::npos) << rig->last();
  EXPECT_EQ(rig->last().find('\x1b'), std::string::npos) << "a macro waits for the prompt";

  SessionRig no_store;
  no_store.Start();
  ASSERT_TRUE(no_store.Expect("Press Enter"));
  no_store.Send("\r");
  ASSERT_TRUE(no_store.Expect("User ID: "));
  EXPECT_EQ(no_store.last().find("NEW"), std::string::npos) << no_store.last();
}

TEST_F(MembersTest, SignUpAsksAgainForWhatItCannotTake) {
  ASSERT_EQ(SignUp("Bruno", "bellissimo"), "70001,10");
  auto rig = Caller();
  rig->Send("NEW\r");
  struct Case {
    const char* name;
    const char* said;
  };
  const Case names[] = {
      {"bruno", "That name is taken; please choose another."},
      {"guest", "That name is taken; please choose another."},
      {"X", "A name has 2 to 30 characters."},
      {"7 of 9", "A name starts with a letter."},
      {"Bob'); DROP TABLE members;--", "A name has letters, digits, blanks, dots, dashes and"},
      {"Ada  Byron", "One blank between words, please."},
  };
  // Three tries at each question, then back to the log-on.
  for (std::size_t i = 0; i < std::size(names); ++i) {
    ASSERT_TRUE(rig->Expect("Name: ")) << i;
    rig->Send(std::string(names[i].name) + "\r");
    ASSERT_TRUE(rig->Expect(names[i].said)) << names[i].name;
    if (i == 2 || i == 5) {
      ASSERT_TRUE(rig->Expect("User ID: "));
      rig->Send("NEW\r");
    }
  }
  ASSERT_TRUE(rig->Expect("Name: "));
  rig->Send("Chen O'Brien\r");
  ASSERT_TRUE(rig->Expect("Password: "));
  rig->Send("short\r");
  ASSERT_TRUE(rig->Expect("A password has at least 6 characters."));
  ASSERT_TRUE(rig->Expect("Password: "));
  rig->Send("longer one\r");
  ASSERT_TRUE(rig->Expect("Password again: "));
  rig->Send("longer oen\r");
  ASSERT_TRUE(rig->Expect("The two passwords differ; once more, please."));
  ASSERT_TRUE(rig->Expect("Password: "));
  rig->Send("longer one\rlonger one\r");
  ASSERT_TRUE(rig->Expect("Your user ID is 70001,11"));
  EXPECT_EQ(store_->Members().size(), 2u) << "the refused names made no member";
}

TEST_F(MembersTest, ThreeFailedAttemptsOfAnyKindHangUp) {
  SignUp("Dora", "explorer");
  auto rig = Caller();
  rig->Send("70001,10\rwrong\r");
  ASSERT_TRUE(rig->Expect("Invalid user ID or password, please try again."));
  rig->Send("70001,99\rexplorer\r");  // no such member
  ASSERT_TRUE(rig->Expect("Invalid user ID or password, please try again."));
  rig->Send("NEW\r\r");  // a sign-up given up
  ASSERT_TRUE(rig->Expect("Too many failed attempts."));
  ASSERT_TRUE(rig->RunUntilEnded());
  EXPECT_FALSE(rig->Carrier());
}

// The operator removes a member who is on line (a troll, say): his call
// ends at his next choice instead of going on with posts and letters that
// can no longer be stored.  Another member and the guest stay on.
TEST_F(MembersTest, AMemberRemovedWhileOnIsHungUpOnAtHisNextChoice) {
  const std::string ada = SignUp("Ada", "analytical");
  const std::string bruno = SignUp("Bruno", "bellissimo");
  auto a = LoggedOn(ada, "analytical");
  auto b = LoggedOn(bruno, "bellissimo");
  auto g = LoggedOn("GUEST", "demo");
  ASSERT_TRUE(store_->RemoveMember(store_->FindMember(ada)->number));
  for (auto* rig : {a.get(), b.get(), g.get()}) rig->Choose("1");
  ASSERT_TRUE(a->Expect("You are no longer a member of this service.  Goodbye."));
  ASSERT_TRUE(a->RunUntilEnded());
  EXPECT_FALSE(a->Carrier());
  for (auto* rig : {b.get(), g.get()}) {
    EXPECT_TRUE(rig->Expect("return")) << "the echo page";
    EXPECT_TRUE(rig->Carrier());
  }
}

TEST_F(MembersTest, TheGuestMayBeOnManyTimesOverAndCanBeTurnedOff) {
  auto first = LoggedOn("GUEST", "demo");
  auto second = LoggedOn("guest", "demo");
  EXPECT_NE(second->Output().find("logged on as \x1b[1;33mGUEST"), std::string::npos);

  auto rig = std::make_unique<SessionRig>();
  rig->options_.store = store_.get();
  rig->options_.guest = false;
  rig->Start();
  ASSERT_TRUE(rig->Expect("Press Enter"));
  rig->Send("\rGUEST\rdemo\r");
  ASSERT_TRUE(rig->Expect("Invalid user ID or password"));
  rig->Send("NEW\rEve\rapples!\rapples!\r");
  ASSERT_TRUE(rig->Expect("Your user ID is 70001,10"));
}

}  // namespace
}  // namespace hostsim::test
