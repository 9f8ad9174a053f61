// Redirection and pipes, the filters MORE, SORT and FIND, and the commands
// PATH, DATE, TIME and VOL; Ctrl-S and Ctrl-C while a command writes.
#include "pc/command/command_line.h"
#include "prompt_fixture.h"

namespace pc::command::test {
namespace {

// Command lines are typed at a simulated prompt, and the test compares the screen, the files and
// the clock with what the commands should leave. Steps runs lines one after another on the same
// machine, so files and the path set by one step are there for the next. Interactive cases queue
// keys with Type or Keys, and RunUntilIdle then runs the machine until it has nothing left to do
// but wait. Input files are put on the drive before Start.
struct Step {
  std::string line;
  Lines output;
};

class Pipes : public PromptTest {
 protected:
  // The prompt is checked after each line as well, so a command that still waits for input is
  // reported at its own step and not at a later one.
  void Steps(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      EXPECT_EQ(Do(s.line), s.output) << s.line;
      EXPECT_EQ(PromptRow(), "C:\\>") << s.line;
    }
  }
};

// The first number is the keyboard scan code, the second the character the key delivers.
constexpr std::uint16_t kCtrlC = key::Code(0x2E, 3);
constexpr std::uint16_t kCtrlS = key::Code(0x1F, 0x13);

TEST(CommandLine, SplitsAtPipesAndTakesOutRedirections) {
  const struct {
    const char* line;
    // The stages list the command, its input file, its output file and whether output is appended.
    // A redirection taken out leaves a space behind, so "dir>list.txt /w" yields two spaces before
    // /w, and blanks at the ends are trimmed. Inside quotes, | and > are plain text.
    std::vector<PipeStage> stages;
  } cases[] = {
      {"dir", {{"dir", "", "", false}}},
      {"dir > list.txt", {{"dir", "", "list.txt", false}}},
      {"dir>list.txt /w", {{"dir  /w", "", "list.txt", false}}},
      {"echo more >>log", {{"echo more", "", "log", true}}},
      {"sort <in.txt /r >out.txt", {{"sort   /r", "in.txt", "out.txt", false}}},
      {"type a.txt | sort | more", {{"type a.txt", "", "", false}, {"sort", "", "", false}, {"more", "", "", false}}},
      {"find \"a|b>c\" < x", {{"find \"a|b>c\"", "x", "", false}}},
  };
  for (const auto& c : cases) {
    std::vector<PipeStage> stages;
    EXPECT_TRUE(SplitCommandLine(c.line, stages)) << c.line;
    EXPECT_EQ(stages, c.stages) << c.line;
  }
  // A pipe needs a command on both sides and a redirection needs a file name; the doubled bar
  // fails because the stage between the bars is empty.
  for (const char* bad : {"dir |", "| more", "dir > ", "sort <", "type a || more"}) {
    std::vector<PipeStage> stages;
    EXPECT_FALSE(SplitCommandLine(bad, stages)) << bad;
  }
}

TEST_F(Pipes, OutputGoesToFilesAndInputComesFromThem) {
  Put(c_ / "names.txt", "carol\r\nalice\r\nBob\r\ndave\r\n");
  Start();
  // The order matters, as later steps read files written by earlier ones. SORT ignores case, which
  // puts Bob between alice and carol.
  Steps({
      {"echo hello > out.txt", {}},
      {"echo again>>out.txt", {}},
      {"type out.txt", {"hello", "again"}},
      {"sort < names.txt", {"alice", "Bob", "carol", "dave"}},
      {"sort /r < names.txt > sorted.txt", {}},
      {"type sorted.txt", {"dave", "carol", "Bob", "alice"}},
      {"dir > list.txt", {}},
      {"sort < nosuch.txt", {"File not found"}},
      {"echo x > m:\\x.txt", {"Access denied"}},
      {"echo x > q:\\x.txt", {"Invalid drive specification"}},
      {"dir |", {"Syntax error"}},
  });
  // The blank before > is not part of the echoed text, so the line ends straight after "hello".
  // The second command appends where a single > would have replaced the file.
  EXPECT_EQ(Get(c_ / "out.txt"), "hello\r\nagain\r\n");
  const std::string list = Get(c_ / "list.txt");
  EXPECT_NE(list.find(" Directory of C:\\\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\r\nNAMES    TXT"), std::string::npos) << list;
  EXPECT_NE(list.find(" bytes free\r\n"), std::string::npos) << list;
  // The refused redirections to the other drives must not fall back to a file on C:.
  EXPECT_FALSE(fs::exists(c_ / "x.txt"));
}

TEST_F(Pipes, CommandsJoinedByPipes) {
  Put(c_ / "names.txt", "carol\r\nalice\r\nBob\r\ndave\r\nanne\r\n");
  Start();
  // FIND numbers the lines it receives, before filtering: sorted in reverse they are dave, carol,
  // Bob, anne, alice, so leaving out Bob gives 1, 2, 4 and 5. With /+2 the sort key starts at the
  // second character, and "arol", "ave", "lice", "nne", "ob" give the order shown.
  Steps({
      {"type names.txt | sort", {"alice", "anne", "Bob", "carol", "dave"}},
      {"type names.txt | find \"a\"", {"carol", "alice", "dave", "anne"}},
      {"type names.txt | find /v /i \"A\"", {"Bob"}},
      {"type names.txt | sort /r | find /n \"a\"", {"[1]dave", "[2]carol", "[4]anne", "[5]alice"}},
      {"type names.txt | sort | find \"e\" > found.txt", {}},
      {"find /c \"a\" names.txt", {"", "---------- NAMES.TXT: 4"}},
      {"find \"ali\" names.txt nosuch.txt",
       {"", "---------- NAMES.TXT", "alice", "", "---------- NOSUCH.TXT", "File not found - NOSUCH.TXT"}},
      {"find names.txt", {"FIND: Parameter format not correct"}},
      {"sort /+2 < names.txt", {"carol", "dave", "alice", "anne", "Bob"}},
      {"echo a | frobnicate", {"Bad command or file name"}},
  });
  EXPECT_EQ(Get(c_ / "found.txt"), "alice\r\nanne\r\ndave\r\n");
}

TEST_F(Pipes, MoreShowsAScreenfulAtATime) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
  Put(c_ / "big.txt", text);
  Start();
  Type("cls\rtype big.txt | more\r");
  ASSERT_TRUE(world_.RunUntilIdle());
  // A screenful less one row, and the question on the last.
  EXPECT_EQ(RowText(1), "line 1");
  EXPECT_EQ(RowText(24), "line 24");
  EXPECT_EQ(RowText(25), "-- More --");
  Type(" ");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(1), "line 25");
  EXPECT_EQ(RowText(24), "line 48");
  EXPECT_EQ(RowText(25), "-- More --");
  // Ctrl-C at the question ends it.
  Keys({kCtrlC});
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(Screen().find("line 49"), std::string::npos) << Screen();
  EXPECT_EQ(PromptRow(), "C:\\>");
  // Its input redirected from a file, or the file named.
  for (const char* line : {"more < big.txt", "more big.txt"}) {
    Type("cls\r");
    Type(line);
    Type("\r");
    ASSERT_TRUE(world_.RunUntilIdle());
    EXPECT_EQ(RowText(24), "line 24") << line;
    EXPECT_EQ(RowText(25), "-- More --") << line;
    // The 60 lines make screenfuls of 24, 24 and 12, so two keys are enough to reach the prompt.
    Keys({' ', ' '});
    ASSERT_TRUE(world_.RunUntilIdle());
    EXPECT_EQ(PromptRow(), "C:\\>") << line;
    EXPECT_NE(Screen().find("line 60"), std::string::npos) << line << "\n" << Screen();
  }
}

TEST_F(Pipes, CtrlCStopsTheOutputWithinAScreenfulAndCtrlSHoldsIt) {
  std::string text;
  for (int i = 1; i <= 2000; ++i) text += "line " + std::to_string(i) + "\r\n";
  Put(c_ / "long.txt", text);
  Start();
  // Gives the highest line number on the visible screen, or 0 when none is there. Each row is
  // examined because the prompt or ^C may stand below the output.
  const auto last_line = [this] {
    int last = 0;
    for (int row = 1; row <= 25; ++row) {
      const std::string r = RowText(row);
      if (r.rfind("line ", 0) == 0) last = std::max(last, std::atoi(r.c_str() + 5));
    }
    return last;
  };
  // Ctrl-S typed ahead: the output stops after its first line and waits;
  // a key goes on (and is taken), Ctrl-C then ends it.
  Type("cls\rtype long.txt\r");
  // The key is queued before the machine runs, so it is already waiting when the first line is
  // written. Row 1 holds the command, which puts that line on row 2.
  Keys({kCtrlS});
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(2), "line 1");
  EXPECT_EQ(RowText(3), "");
  Type(" ");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(last_line(), 2000);
  EXPECT_EQ(PromptRow(), "C:\\>");
  Type("cls\rtype long.txt\r");
  Keys({kCtrlS});
  ASSERT_TRUE(world_.RunUntilIdle());
  Keys({kCtrlC});
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(last_line(), 1) << Screen();
  EXPECT_EQ(RowText(3), "^C");
  // Ctrl-C behind another key typed ahead: broken off within a screenful,
  // and the other key stays for the prompt.
  Type("cls\rtype long.txt\rx");
  Keys({kCtrlC});
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_GE(last_line(), 1);
  EXPECT_LE(last_line(), 24) << Screen();
  EXPECT_NE(Screen().find("^C"), std::string::npos) << Screen();
  // The 'x' was queued ahead of Ctrl-C and must not be lost when the command is broken off.
  EXPECT_EQ(PromptRow(), "C:\\>x");
}

TEST_F(Pipes, PathAndVol) {
  Start();
  // Each path step sets up the one that follows: a lone semicolon empties the path, and the next
  // query reports none. Paths are stored in upper case, and the form with an equals sign works
  // like the one with a space.
  Steps({
      {"path", {"PATH=C:\\BIN"}},
      {"path ;", {}},
      {"path", {"No Path"}},
      {"path c:\\tools;m:\\", {}},
      {"path", {"PATH=C:\\TOOLS;M:\\"}},
      {"path=d:\\", {}},
      {"set", {"PATH=D:\\"}},
      {"vol", {"", " Volume in drive C has no label"}},
      {"vol m:", {"", " Volume in drive M has no label"}},
      {"vol q:", {"Invalid drive specification"}},
  });
}

TEST_F(Pipes, DateAndTimeAreShownAndSet) {
  Start();
  // The machine started on Monday, 15 March 1993.
  Type("cls\rdate\r");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(2), "Current date is Mon 03-15-1993");
  EXPECT_EQ(RowText(3), "Enter new date (mm-dd-yy):");
  Type("2-30-2001\r");  // no such day: asked again
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(4), "Invalid date");
  EXPECT_EQ(RowText(5), "Enter new date (mm-dd-yy):");
  Type("12/31/99\r");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(PromptRow(), "C:\\>");
  // Slashes are accepted as well as dashes, and the two-digit year 99 is taken as 1999.
  EXPECT_EQ(machine_->GetDate(), (pc::Date{1999, 12, 31}));
  Type("cls\rdate\r\r");  // Enter keeps it
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(2), "Current date is Fri 12-31-1999");
  EXPECT_EQ(PromptRow(), "C:\\>");
  // A valid date on the command line is set without a question, so there is no output and no key
  // to answer with.
  EXPECT_EQ(Do("date 1-2-2003"), Lines{});
  EXPECT_EQ(machine_->GetDate(), (pc::Date{2003, 1, 2}));

  EXPECT_EQ(Do("time 13:45:10"), Lines{});
  Type("cls\rtime\r\r");
  ASSERT_TRUE(world_.RunUntilIdle());
  // The comparison stops after the minutes, since the clock has run on from 13:45:10 by an unknown
  // number of seconds. The hour is shown as 1, and the last character marks the afternoon.
  EXPECT_EQ(RowText(2).substr(0, 22), "Current time is  1:45:") << RowText(2);
  EXPECT_EQ(RowText(2).back(), 'p');
  EXPECT_EQ(Do("time 12:30a"), Lines{});
  int h, m, sec, c;
  machine_->GetTime(h, m, sec, c);
  // On the twelve-hour clock 12:30a is half past midnight, so the hour must be stored as 0 and not
  // 12.
  EXPECT_EQ(h, 0);
  EXPECT_EQ(m, 30);
  Type("cls\rtime 25:00\r");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(RowText(2), "Invalid time");
  EXPECT_EQ(RowText(3), "Enter new time:");
  // An invalid time brings the question back; Enter on an empty line is what ends the command.
  Type("\r");
  ASSERT_TRUE(world_.RunUntilIdle());
  EXPECT_EQ(PromptRow(), "C:\\>");
}

}  // namespace
}  // namespace pc::command::test
