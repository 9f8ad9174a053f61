// Macros: the file, the language, and sending with pauses and waits while
// the terminal keeps running.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/macros.h"
#include "pc/keyboard.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

namespace key = pc::key;

// A program idling in its loop, for calls straight into the macros.
class MacroTest : public ::testing::Test {
 protected:
  void SetUp() override { h.Start(); }
  Macros& macros() { return *h.app->macros; }
  // Binds `text` to F1 and presses it.
  void PressMacro(const std::string& text) {
    // The text goes through a real macros file, so it is decoded just as a user's macro is. The
    // one line fills slot 0, which is F1. The key is only queued, and the caller has to run the
    // program.
    h.WriteFile("KEYS.FKS", text + "\r\n");
    ASSERT_EQ(macros().LoadMacros("KEYS.FKS"), 0);
    h.Key(key::F(1));
  }
  VantoHarness h;
};

TEST_F(MacroTest, LoadMacrosFillsFortySlotsFromTheLines) {
  std::string file;
  for (int i = 1; i <= 45; ++i) file += "line" + std::to_string(i) + "\r\n";
  h.WriteFile("MANY.FKS", file);
  EXPECT_EQ(macros().LoadMacros("MANY.FKS"), 0);
  EXPECT_EQ(macros().SlotText(0), "line1");
  EXPECT_EQ(macros().SlotText(39), "line40");
  EXPECT_EQ(macros().SlotText(40), "");

  // A line is cut at 255 characters and its other 45 are thrown away. They do not spill into the
  // next slot, so "next" still lands in slot 1.
  h.WriteFile("LONG.FKS", std::string(300, 'x') + "\r\nnext\r\n");
  EXPECT_EQ(macros().LoadMacros("LONG.FKS"), 0);
  EXPECT_EQ(macros().SlotText(0), std::string(255, 'x'));
  EXPECT_EQ(macros().SlotText(1), "next");
  EXPECT_EQ(macros().SlotText(2), "");  // the earlier file's slots are gone

  // An empty line uses up a slot. Ctrl-Z ends the file even in the middle of a line, so "b" is
  // kept and "c" and "d" are never read. The literal is split because "c" is a hex digit and would
  // join the escape.
  h.WriteFile("CTRLZ.FKS", "a\r\n\r\nb\x1a" "c\r\nd\r\n");
  EXPECT_EQ(macros().LoadMacros("CTRLZ.FKS"), 0);
  EXPECT_EQ(macros().SlotText(0), "a");
  EXPECT_EQ(macros().SlotText(1), "");
  EXPECT_EQ(macros().SlotText(2), "b");
  EXPECT_EQ(macros().SlotText(3), "");
}

TEST_F(MacroTest, AMissingFileLeavesTheLoadedMacros) {
  h.WriteFile("ONE.FKS", "kept\r\n");
  ASSERT_EQ(macros().LoadMacros("ONE.FKS"), 0);
  // A missing file gives 2 where success gives 0, and the old slots must not be cleared before the
  // file is known to exist.
  EXPECT_EQ(macros().LoadMacros("NONE.FKS"), 2);
  EXPECT_EQ(macros().SlotText(0), "kept");
}

TEST(MacroStart, AMissingMacrosFileLeavesEveryKeySilent) {
  VantoHarness h;
  h.Start();
  // No macros file was written, so all ten keys have empty slots. The file's name must not show up
  // on the screen in a message either.
  for (int n = 1; n <= 10; ++n) h.Key(key::F(n));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_EQ(h.ScreenDump().find("VANTO.FKS"), std::string::npos);
}

TEST(DecodeCarets, TurnsCaretCodesIntoControlCharacters) {
  // The character after the caret is upper-cased and 0x40 is taken from its code, in one byte: M
  // is 0x4D and gives 0x0D, ^ is 0x5E and gives 0x1E, and ? is 0x3F and wraps round to 0xFF. A
  // caret with nothing after it is dropped. The result holding a NUL needs its length given, or
  // the string would end there.
  const std::pair<std::string, std::string> cases[] = {
      {"ATDT^M", "ATDT\r"},      {"^m^j", "\r\n"},   {"^[[0m", "\x1b[0m"},
      {"a^@b", std::string("a\0b", 3)}, {"end^", "end"}, {"^^", "\x1e"},
      {"^?", "\xff"},            {"plain", "plain"},  {"^", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Macros::DecodeCarets(in), out) << in;
}

TEST_F(MacroTest, ExpandMacroResolvesEveryCode) {
  // Known values for the codes that insert settings: @MC gives the port, @MB the speed and @MP the
  // parity, in either letter case.
  h.app->settings.port = 1;
  h.app->settings.baud = 2400;
  h.app->settings.parity = 'E';
  struct Case {
    std::string in, out;
  };
  // An unknown letter after @M vanishes together with the code. A leading @O is kept in upper case
  // with one space after it; anywhere else it is removed and the outer spaces are trimmed, so " @O
  // dir" gives "dir".
  const Case cases[] = {
      {"ATDT@MC^M", "ATDT1\r"},
      {"@mb/@Mp/@mc", "2400/E/1"},
      {"a@MXb", "ab"},
      {"a@M", "a"},
      {"@O dir *.gif", "@O dir *.gif"},
      {"@o  dir ", "@O dir"},
      {"X@O dir", "X dir"},
      {" @O dir", "dir"},
      {"dir @O", "dir"},
      {"@O a @O b", "a  b"},         // the last @O decides: not at the start
      {"user@host", "user@host"},    // an '@' that starts no code is sent
      {"50@", "50@"},
      {"@@MC", "@1"},
      {"@W", ""},
      {"x^@W", std::string("x\0W", 3)},  // carets first: ^@ is NUL, no code
  };
  for (const Case& c : cases) EXPECT_EQ(macros().ExpandMacro(c.in), c.out) << c.in;
}

TEST_F(MacroTest, ExpandMacroListsWaitsInOrder) {
  // A wait leaves a mark in the text, 0xFF for a character and 0xFE for a string, and what to wait
  // for goes into the matching list. Both must keep the macro's order, since a mark does not say
  // which entry it belongs to.
  EXPECT_EQ(macros().ExpandMacro("a@Wxb@W\"ogin:\"|me|@wy"),
            "a\xff" "b\xfe|me|\xff");
  EXPECT_EQ(macros().waitChars, (std::vector<char>{'x', 'y'}));
  EXPECT_EQ(macros().waitStrings, (std::vector<std::string>{"ogin:"}));

  // Without a closing quote the string runs to the end of the macro. The lists are built anew on
  // each call, so the characters of the call before are gone.
  EXPECT_EQ(macros().ExpandMacro("@W\"no end"), "\xfe");
  EXPECT_EQ(macros().waitStrings, (std::vector<std::string>{"no end"}));
  EXPECT_TRUE(macros().waitChars.empty());

  // The awaited string is cut to 80 characters, but the text is skipped as far as the closing
  // quote, so only the "!" after it remains.
  EXPECT_EQ(macros().ExpandMacro("@W\"" + std::string(100, 't') + "\"!"), "\xfe!");
  EXPECT_EQ(macros().waitStrings[0], std::string(80, 't'));
}

TEST_F(MacroTest, WaitsBeyondTenAreIgnored) {
  std::string text;
  // Twelve character waits, a to l, and eleven string waits, s0 to s10. Those past the tenth leave
  // no mark either, so marks and list entries still match in number; the last ones kept are 'j'
  // and "s9".
  for (char c = 'a'; c <= 'l'; ++c) text += std::string("@W") + c;
  for (int i = 0; i < 11; ++i) text += "@W\"s" + std::to_string(i) + "\"";
  const std::string out = macros().ExpandMacro(text);
  EXPECT_EQ(out, std::string(10, '\xff') + std::string(10, '\xfe'));
  EXPECT_EQ(macros().waitChars.size(), 10u);
  EXPECT_EQ(macros().waitChars.back(), 'j');
  EXPECT_EQ(macros().waitStrings.back(), "s9");
}

TEST_F(MacroTest, ExpansionIsCutAt255Characters) {
  h.app->settings.baud = 9600;
  // 251 characters and the four of "9600" make exactly 255, which fits. One more character makes
  // 256, and the last digit is lost.
  const std::string out = macros().ExpandMacro(std::string(251, 'x') + "@MB");
  EXPECT_EQ(out, std::string(251, 'x') + "9600");
  EXPECT_EQ(macros().ExpandMacro(std::string(252, 'x') + "@MB").size(), 255u);
}

TEST_F(MacroTest, InsertAsksForTextAndEscInsertsNothing) {
  PressMacro("say @I!");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(25), "Macro insert:");
  h.TypeText("hello\r");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "say hello!");
  EXPECT_EQ(h.Row(25).substr(43, 15), "[Home] for Menu");

  h.Key(key::F(1));
  ASSERT_TRUE(h.RunUntilIdle());
  // Esc throws away what was typed, but the macro goes on and sends the text around the insertion
  // point.
  h.TypeText("typed\x1b");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "say !");
}

TEST_F(MacroTest, TextWaitSendsTheRestOnceTheHostSentIt) {
  // A bar in a macro is sent as a carriage return, so the text after the wait goes out as
  // "\rmyname\r".
  PressMacro("@W\"ogin:\"|myname|");
  ASSERT_TRUE(h.RunUntilIdle());
  // The awaited text arrives in two pieces, "log" and "in: ", so the match has to carry over from
  // one arrival to the next.
  h.HostSends("Welcome\r\nlog");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "");
  h.HostSends("in: ");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "\rmyname\r");
  EXPECT_EQ(h.RowText(2), "login:");  // received text was shown meanwhile
}

TEST_F(MacroTest, CharacterWaitSendsTheTextAfterTheCharacter) {
  PressMacro("@Wxtext");
  ASSERT_TRUE(h.RunUntilIdle());
  h.HostSends("abc");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "");
  h.HostSends("x");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "text");
}

TEST_F(MacroTest, AHostBellOrEscapeEndsATextWait) {
  // Here the macro goes on although its text never came: a bell or an escape from the host ends
  // the wait and the rest is sent. An Esc typed in half duplex, tested next, drops the rest.
  for (const char* ender : {"\x07", "\x1b"}) {
    PressMacro("@W\"never\"go");
    ASSERT_TRUE(h.RunUntilIdle());
    EXPECT_EQ(h.TakeSent(), "");
    h.HostSends(ender);
    ASSERT_TRUE(h.RunUntilIdle());
    EXPECT_EQ(h.TakeSent(), "go");
  }
}

TEST_F(MacroTest, EscTypedInHalfDuplexAbortsAWaitAndInFullDuplexIsOnlySent) {
  PressMacro("@W\"never\"rest");
  ASSERT_TRUE(h.RunUntilIdle());
  h.Key(key::kEsc);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "\x1b");  // still waiting
  // Switched while the macro is still waiting, so the same wait sees Esc in both modes. The key is
  // sent either way, and the awaited text that comes later must then set nothing off.
  h.app->settings.fullDuplex = false;
  h.Key(key::kEsc);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "\x1b");
  h.HostSends("never");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "");  // the macro was over
}

TEST_F(MacroTest, APauseLastsAboutHalfASecondWhileTextKeepsArriving) {
  PressMacro("A~B");
  ASSERT_TRUE(h.RunUntil([&] { return h.line.sent_log().find('A') != std::string::npos; }));
  // The simulated world's clock is read, so the speed of the test machine does not matter. The
  // pause is timed from the moment A is seen in the log until B is.
  const pc::Nanos start = h.world.now();
  h.HostSends("meanwhile");
  ASSERT_TRUE(h.RunUntil([&] { return h.line.sent_log().find('B') != std::string::npos; }));
  const pc::Nanos took = h.world.now() - start;
  EXPECT_GE(took, 400 * pc::kMillisecond);
  EXPECT_LE(took, 560 * pc::kMillisecond);
  EXPECT_EQ(h.RowText(1), "meanwhile");
}

TEST_F(MacroTest, AMacroRunDuringAWaitKeepsTheFirstMacrosWait) {
  h.WriteFile("TWO.FKS", "@W\"outer\"1\r\n@W\"inner\"2\r\n");
  ASSERT_EQ(macros().LoadMacros("TWO.FKS"), 0);
  h.Key(key::F(1));
  ASSERT_TRUE(h.RunUntilIdle());
  // F2 starts its macro inside the wait of F1's. The inner macro has to finish first, and the
  // outer one then needs its own string again, although expanding the second macro filled the same
  // lists anew.
  h.Key(key::F(2));
  ASSERT_TRUE(h.RunUntilIdle());
  h.HostSends("inner");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "2");
  h.HostSends(" outer");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "1");
}

TEST_F(MacroTest, MarkBytesWithoutAWaitAreSent) {
  // Expands to three 0xFF bytes, of which the middle one is the mark. The bytes look alike, so the
  // first takes the wait for z, and the other two find no wait left and are sent as data.
  PressMacro("^?@Wz^?");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "");  // the first mark byte is the wait's
  h.HostSends("z");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "\xff\xff");
}

}  // namespace
}  // namespace vanto::test
