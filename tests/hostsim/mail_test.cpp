// Mail between members, through the session.
#include "callers_rig.h"
#include "store_session.h"

namespace hostsim::test {
namespace {

// Gives each test a store with two members in it. Tests call in as them through LoggedOn, or
// through a CallersRig when several calls must be up together.
class MailTest : public StoreSessionTest {
 protected:
  MailTest() {
    // The order matters: the tests expect Ada to be 70001,10 and Bruno 70001,11.
    ada_ = SignUp("Ada", "password1");
    bruno_ = SignUp("Bruno", "password2");
  }
  // Sends a letter from the mail page; true when the service said so.
  static ::testing::AssertionResult Send(SessionRig& rig, const std::string& to,
                                         const std::string& subject, const std::string& text) {
    rig.Choose("S");
    // The first prompt that fails to come is returned as the result, so the caller's ASSERT shows
    // which step went wrong.
    if (auto r = rig.Expect("To (a user ID or a name): "); !r) return r;
    rig.Send(to + "\r");
    if (auto r = rig.Expect("Subject: "); !r) return r;
    // Subject and text are typed ahead in one go; /s on a line of its own ends the letter and
    // sends it.
    rig.Send(subject + "\r" + text + "\r/s\r");
    if (auto r = rig.Expect("Your letter is sent to "); !r) return r;
    // Enter passes the pause after the confirmation, which leaves the rig at the mail page's
    // prompt, ready for another Send.
    rig.Send("\r");
    return rig.Expect("Enter choice !");
  }
  std::string ada_, bruno_;
};

// Each block's rig is gone before the next member logs on, so the letters have to outlast the call
// that sent them.
TEST_F(MailTest, LettersByIdOrNameAreWaitingReadRepliedToAndDeleted) {
  {
    auto a = LoggedOn(ada_, "password1");
    a->Choose("10");
    ASSERT_TRUE(a->Expect("No letters."));
    ASSERT_TRUE(a->Expect("Enter choice !"));
    // Once by name in small letters and once by user ID: both must reach the same member.
    ASSERT_TRUE(Send(*a, "bruno", "Lunch", "Tuesday at noon?"));
    ASSERT_TRUE(Send(*a, bruno_, "Bring", "the notes, please"));
    a->Choose("S");
    ASSERT_TRUE(a->Expect("To (a user ID or a name): "));
    a->Send("Chen\r");
    ASSERT_TRUE(a->Expect("There is no member Chen."));
  }
  {
    auto b = LoggedOn(bruno_, "password2");
    EXPECT_NE(b->Output().find("You have 2 new letters waiting: choose 10, Mail."),
              std::string::npos);
    b->Choose("10");
    // The star marks a letter not yet read; the same line is expected without it further down,
    // after the reading.
    ASSERT_TRUE(b->Expect("  1 * 14-Nov-2023  Ada (70001,10)               Lunch"));
    ASSERT_TRUE(b->Expect("  2 * 14-Nov-2023  Ada (70001,10)               Bring"));
    // N starts with the first unread letter, Lunch, and goes on to Bring.
    b->Choose("N");
    ASSERT_TRUE(b->Expect("From: Ada (70001,10)\r\nSubject: Lunch\r\n\r\nTuesday at noon?\r\n"));
    ASSERT_TRUE(b->Expect("R replies, D deletes it, Enter reads on, S stops !"));
    b->Choose("R");
    // A reply brings its own recipient and subject, so the next thing typed is already the text.
    ASSERT_TRUE(b->Expect("Subject: Re: Lunch\r\n"));
    b->Send("Yes!\r/s\r");
    ASSERT_TRUE(b->Expect("Your letter is sent to Ada (70001,10)."));
    // Once the reply is sent, reading moves on to the next letter without another key.
    ASSERT_TRUE(b->Expect("Subject: Bring"));
    b->Choose("D");
    ASSERT_TRUE(b->Expect("Deleted."));
    b->Send("\r");
    ASSERT_TRUE(b->Expect("Enter choice !"));
    EXPECT_NE(b->last().find("  1   14-Nov-2023  Ada (70001,10)               Lunch"),
              std::string::npos)
        << b->last();
    EXPECT_EQ(b->last().find("Bring"), std::string::npos);
    b->Choose("M");
    ASSERT_TRUE(b->Expect("Main menu"));
    EXPECT_EQ(b->last().find("new letter"), std::string::npos) << "all were read";
  }
  auto a = LoggedOn(ada_, "password1");
  // Bruno's reply is the only letter Ada has, hence the singular.
  EXPECT_NE(a->Output().find("You have 1 new letter waiting"), std::string::npos);
  a->Choose("10");
  a->Choose("1");
  ASSERT_TRUE(a->Expect("From: Bruno (70001,11)\r\nSubject: Re: Lunch\r\n\r\nYes!"));
}

TEST_F(MailTest, MailIsForMembers) {
  auto g = LoggedOn("GUEST", "demo");
  g->Choose("10");
  ASSERT_TRUE(g->Expect("Mail is for members.  To become one, type NEW"));
  auto a = LoggedOn(ada_, "password1");
  a->Choose("10");
  a->Choose("S");
  // The guest account can log on but is no member, so it cannot be written to either.
  a->Send("guest\r");
  ASSERT_TRUE(a->Expect("There is no member guest."));
  // Enter passes the pause and S starts another letter. The quotes and the SQL must be looked up
  // as a plain name; taken as a condition, they would match a member.
  a->Send("\rS\rx' OR '1'='1\r");
  ASSERT_TRUE(a->Expect("There is no member x' OR '1'='1."));
}

// Members on line together: a letter is told to its recipient at once,
// on every call he is on, wherever he waits; the prompt he waited at comes
// again after it.
TEST_F(MailTest, AMemberOnLineIsToldOfHisLetterAtOnce) {
  CallersRig rig;
  // The calls of this rig share the fixture's store, where Ada and Bruno are signed up.
  rig.options_.store = store_.get();
  auto log_on = [&](const std::string& id, const std::string& password) {
    const int who = rig.Dial();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
    // return the call's number.
    EXPECT_TRUE(rig.Expect(who, "Press Enter"));
    rig.Send(who, "\r" + id + "\r" + password + "\r");
    EXPECT_TRUE(rig.Expect(who, "Enter choice !"));
    return who;
  };
  const int ada = log_on(ada_, "password1");
  // Bruno is on line twice, once in the conference and once at a pause, so one letter has to be
  // told in two different waits.
  const int in_conference = log_on(bruno_, "password2");
  const int at_pause = log_on(bruno_, "password2");
  rig.EnterConference(in_conference);
  rig.Send(at_pause, "2\r");
  ASSERT_TRUE(rig.Expect(at_pause, "Press Enter for the menu !"));

  // The whole way is typed ahead: 10 for Mail, S to send, then the recipient, subject, text and
  // /s.
  rig.Send(ada, "10\rS\rBruno\rLunch\rTuesday?\r/s\r");
  ASSERT_TRUE(rig.Expect(ada, "Your letter is sent to Bruno (70001,11)."));
  const std::string notice = "*** New mail from Ada (70001,10): Lunch.  Choose 10, Mail.";
  ASSERT_TRUE(rig.Expect(in_conference, notice));
  ASSERT_TRUE(rig.Expect(at_pause, notice));
  // The escape sequence resets the colours before the prompt is written again on a fresh line.
  ASSERT_TRUE(rig.Expect(at_pause, "\x1b[0m\r\nPress Enter for the menu !"));
  EXPECT_EQ(rig.Rest(ada).find("New mail"), std::string::npos) << "the sender is not told";
  // The conference goes on as before.
  rig.Send(in_conference, "/who\r");
  ASSERT_TRUE(rig.Expect(in_conference, "Here: "));
  // The notice did not use up the pause: Enter still leads to the menu, which counts the letter as
  // unread.
  rig.Send(at_pause, "\r");
  ASSERT_TRUE(rig.Expect(at_pause, "You have 1 new letter waiting"));
}

}  // namespace
}  // namespace hostsim::test
