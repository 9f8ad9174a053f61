// The forums: boards, threads, what is new since the last visit, posting
// and replying, through the session as callers meet them.
#include "store_session.h"

namespace hostsim::test {
namespace {

class ForumTest : public StoreSessionTest {
 protected:
  // The board is made before any call starts, and as the first one it is choice 1 in the list.
  ForumTest() { store_->AddBoard("General", "Anything at all"); }
  // From the main menu into the first board.
  static void OpenGeneral(SessionRig& rig) {
    // Expects the caller to be at the main menu, where 9 leads to the forums. A failed ASSERT in
    // here ends only this helper and not the test that called it.
    rig.Choose("9");
    ASSERT_TRUE(rig.Expect("Enter choice !"));
    rig.Choose("1");
    ASSERT_TRUE(rig.Expect("Enter choice !"));
  }
};

TEST_F(ForumTest, APostIsNewToOthersWhoReplyAndWhatWasReadStaysRead) {
  const std::string ada = SignUp("Ada", "password1");
  const std::string bruno = SignUp("Bruno", "password2");
  {
    auto a = LoggedOn(ada, "password1");
    OpenGeneral(*a);
    a->Choose("P");
    ASSERT_TRUE(a->Expect("Subject: "));
    a->Send("Hello all\r");
    ASSERT_TRUE(a->Expect("/a abandons it.\r\n  1: "));
    a->Send("First line\r");
    ASSERT_TRUE(a->Expect("  2: "));
    // The line end before /s closes the second line of text, and /s alone on its line then sends
    // the message.
    a->Send("Second, with 'quotes' and \"more\"\r/s\r");
    ASSERT_TRUE(a->Expect("Message #1 is posted in General."));
  }
  // An hour passes between the post and the reply, which is why #1 is stamped 22:13 and #2 is
  // stamped 23:13 further down.
  now_ += 3600;
  {
    auto b = LoggedOn(bruno, "password2");
    b->Choose("9");
    ASSERT_TRUE(b->Expect("General        Anything at all"));
    ASSERT_TRUE(b->Expect("1 message, 1 new\r\n"));
    b->Choose("1");
    ASSERT_TRUE(b->Expect("1 message, 1 new to you."));
    b->Choose("N");
    ASSERT_TRUE(b->Expect("#1 in General, 14-Nov-2023 22:13"));
    ASSERT_TRUE(b->Expect("From: Ada (70001,10)\r\nSubject: Hello all\r\n\r\n"));
    ASSERT_TRUE(b->Expect("First line\r\nSecond, with 'quotes' and \"more\"\r\n"));
    ASSERT_TRUE(b->Expect("R replies, Enter reads on, S stops !"));
    EXPECT_EQ(b->last().find('\x1b', b->last().find("Second")), std::string::npos)
        << "the prompt holds no escape";
    // A reply takes its subject from the message it answers, so the text follows at once without a
    // subject being typed.
    b->Choose("R");
    ASSERT_TRUE(b->Expect("Subject: Re: Hello all\r\n"));
    b->Send("Hi Ada\r/s\r");
    ASSERT_TRUE(b->Expect("Message #2 is posted in General."));
    // Reading goes on after the reply and ends here: Bruno's own message #2 is not offered to him
    // as new.
    ASSERT_TRUE(b->Expect("That was all that is new in General."));
    b->Send("\r");
    ASSERT_TRUE(b->Expect("Enter choice !"));
    b->Choose("N");
    ASSERT_TRUE(b->Expect("Nothing new in General."));
  }
  {
    // Bruno's marks outlive his call; his own reply is nothing new to him.
    auto b = LoggedOn(bruno, "password2");
    b->Choose("9");
    // The line end right after the count is the point of this check: with anything new the line
    // would go on with ", 1 new".
    ASSERT_TRUE(b->Expect("2 messages\r\n"));
  }
  auto a = LoggedOn(ada, "password1");
  OpenGeneral(*a);
  // Ada's own post is not new to her and Bruno's reply is, so 2 messages count as 1 new. The text
  // is already in last(), since OpenGeneral has waited for the prompt that follows it.
  EXPECT_NE(a->last().find("2 messages, 1 new to you."), std::string::npos) << a->last();
  a->Choose("T");
  ASSERT_TRUE(
      a->Expect("   1  Hello all                      Ada              2 messages   14-Nov-2023"));
  a->Choose("1");
  ASSERT_TRUE(a->Expect("#1 in General"));
  a->Send("\r");
  ASSERT_TRUE(a->Expect("#2 in General, 14-Nov-2023 23:13"));
  ASSERT_TRUE(a->Expect("From: Bruno (70001,11)\r\nSubject: Re: Hello all  (a reply to #1)"));
  ASSERT_TRUE(a->Expect("Hi Ada"));
  a->Send("\r");
  ASSERT_TRUE(a->Expect("That was the whole thread."));
  // Reading a thread is no visit: the reply is still new.
  a->Send("\r");
  ASSERT_TRUE(a->Expect("2 messages, 1 new to you."));
}

TEST_F(ForumTest, TheEditorSendsOnSlashSAndAbandonsOnSlashA) {
  auto g = LoggedOn("GUEST", "demo");
  OpenGeneral(*g);
  struct Case {
    const char* typed;
    const char* said;
    const char* stored;  // the text, or null when nothing is posted
  };
  // The third row shows that blank lines inside the text and leading spaces are kept, blank lines
  // at the end are dropped, and /S works like /s. The fourth shows that /s followed by words is
  // text, while spaces around a lone /s do not matter.
  const Case cases[] = {
      {"one\rtwo\r/a\r", "Abandoned: nothing was sent.", nullptr},
      {"\r  \r/s\r", "The text is empty: nothing was sent.", nullptr},
      {"kept\r\r  indented\r\r\r/S\r", "is posted in General.", "kept\n\n  indented"},
      {"/s is only a command alone\r /s \r", "is posted in General.", "/s is only a command alone"},
      // What a caller types is only ever a value.
      {"x'); DROP TABLE messages; --\r/s\r", "is posted in General.", "x'); DROP TABLE messages; --"},
  };
  for (const Case& c : cases) {
    g->Choose("P");
    ASSERT_TRUE(g->Expect("Subject: "));
    g->Send("A test\r");
    // The whole text goes out in one piece, without waiting for the numbered prompts, so the
    // editor must also cope with input that is ahead of it.
    g->Send(c.typed);
    ASSERT_TRUE(g->Expect(c.said)) << c.typed;
    g->Send("\r");
    ASSERT_TRUE(g->Expect("Enter choice !"));
  }
  g->Choose("P");
  ASSERT_TRUE(g->Expect("Subject: "));
  g->Send("\r");
  ASSERT_TRUE(g->Expect("No subject: nothing was posted."));

  const auto board = store_->FindBoard("General");
  // Read straight from the store, so the check does not depend on how the session shows a message.
  // Only the rows with a stored text may have left one, in the order of the table.
  const auto posted = store_->MessagesAfter(board->number, 0, 0);
  std::vector<std::string> texts;
  for (const Case& c : cases)
    if (c.stored) texts.push_back(c.stored);
  ASSERT_EQ(posted.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(posted[i].text, texts[i]);
  EXPECT_EQ(posted[0].author.name, "GUEST");
  EXPECT_EQ(posted[0].author.number, 0);
}

TEST_F(ForumTest, AGuestsMarksLastForTheCallAndALongMessageComesAScreenfulAtATime) {
  std::string text;
  // Line ends stand between the lines and not after the last one, so the text is exactly 30 lines.
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + (i < 30 ? "\n" : "");
  const auto board = store_->FindBoard("General");
  ASSERT_TRUE(store_->Post(board->number, {0, "The operator", ""}, "Long", text));

  auto g = LoggedOn("GUEST", "demo");
  OpenGeneral(*g);
  g->Choose("N");
  ASSERT_TRUE(g->Expect("From: The operator\r\n"));
  ASSERT_TRUE(g->Expect("line 17\r\nMore: Enter goes on, S stops !"));
  g->Send("\r");
  ASSERT_TRUE(g->Expect("line 30\r\n"));
  ASSERT_TRUE(g->Expect("R replies"));
  g->Send("\r");
  ASSERT_TRUE(g->Expect("That was all"));
  g->Send("\r");
  ASSERT_TRUE(g->Expect("Enter choice !"));
  // F goes back to the list of boards and M to the main menu. The call goes on, so the marks must
  // still be there when the board is opened again.
  g->Choose("F");
  ASSERT_TRUE(g->Expect("Enter choice !"));
  g->Choose("M");
  ASSERT_TRUE(g->Expect("Main menu"));
  ASSERT_TRUE(g->Expect("Enter choice !"));
  OpenGeneral(*g);
  EXPECT_NE(g->last().find("1 message, 0 new to you."), std::string::npos) << g->last();

  // Another guest's call starts with nothing read.
  auto other = LoggedOn("GUEST", "demo");
  OpenGeneral(*other);
  EXPECT_NE(other->last().find("1 message, 1 new to you."), std::string::npos);
  other->Choose("N");
  ASSERT_TRUE(other->Expect("More: Enter goes on, S stops !"));
  // S at this prompt skips the rest of the text but not the message's own prompt, so the caller
  // could still reply.
  other->Send("S\r");
  ASSERT_TRUE(other->Expect("R replies, Enter reads on, S stops !"));
}

TEST_F(ForumTest, WithoutAStoreTheForumsAndMailAreClosed) {
  // A plain SessionRig is used in place of LoggedOn, so this session has no store behind it
  // although the fixture has one.
  SessionRig rig;
  rig.LogOn();
  rig.Choose("9");
  ASSERT_TRUE(rig.Expect("The forums are closed on this service."));
  rig.Send("\r");
  ASSERT_TRUE(rig.Expect("Enter choice !"));
  rig.Choose("10");
  ASSERT_TRUE(rig.Expect("There is no mail on this service."));
}

}  // namespace
}  // namespace hostsim::test
