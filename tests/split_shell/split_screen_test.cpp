// Split-screen (conference) mode as the user meets it: Alt-S, typing on row
// 24 while the host's lines keep arriving above, Alt-S again.
#include <gtest/gtest.h>

#include <string>

#include "core/app.h"
#include "core/split_screen.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "term/emulator.h"
#include "vanto_harness.h"

namespace vanto::test {
namespace {

using pc::key::Alt;

// Each test gets its own harness, started and idle before the body runs. The helpers put input in
// and then run the machine until it idles, so the checks after them see a settled screen. A failed
// ASSERT inside a helper ends that helper only; the test body goes on.
class SplitMode : public ::testing::Test {
 protected:
  void SetUp() override { h.Start(); }

  // Alt-S is a toggle, so this must be called with split mode off; called twice in a row it would
  // leave the mode again and fail on the active() check.
  void EnterSplit() {
    h.Key(Alt('s'));
    ASSERT_TRUE(h.RunUntilIdle());
    ASSERT_TRUE(h.app->split->active()) << h.ScreenDump();
  }
  void Type(std::string_view text) {
    h.TypeText(text);
    ASSERT_TRUE(h.RunUntilIdle());
  }
  // For keys that have no character, such as Alt and function keys, which Type cannot express.
  void Keys(const std::vector<std::uint16_t>& keys) {
    h.Keys(keys);
    ASSERT_TRUE(h.RunUntilIdle());
  }
  // The host sends lines "<tag> 1" to "<tag> n", each ended by CR LF.
  void HostSendsLines(const std::string& tag, int n) {
    std::string bytes;
    for (int i = 1; i <= n; ++i) bytes += tag + " " + std::to_string(i) + "\r\n";
    h.HostSends(bytes);
    ASSERT_TRUE(h.RunUntilIdle());
  }
  std::pair<int, int> CursorShape() { return h.CursorShape(); }

  VantoHarness h;
};

TEST_F(SplitMode, ALineIsSentOnlyWhenComplete) {
  EnterSplit();
  // Row 24 is taken out of the output window, which keeps arriving text from scrolling the typing
  // row away.
  EXPECT_EQ(h.app->kit.window(), (pc::Rect{1, 1, 80, 23}));
  Type("hello, world");
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_EQ(h.Row(24), pc::PadRight("hello, world", 80));
  // 31 is 0x1F, bright white (15) on blue (1). Both ends of the row are checked because the colour
  // must cover the unused columns too.
  EXPECT_EQ(h.AttrAt(24, 1), 31);
  EXPECT_EQ(h.AttrAt(24, 80), 31);
  EXPECT_EQ(h.CursorRow(), 24);
  // Twelve characters typed, so the cursor waits in column 13.
  EXPECT_EQ(h.CursorColumn(), 13);

  Type("\r");
  EXPECT_EQ(h.TakeSent(), "hello, world\r");
  EXPECT_EQ(h.RowText(24), "");
  EXPECT_EQ(h.AttrAt(24, 40), 31);
  EXPECT_EQ(h.CursorColumn(), 1);

  // An empty line is a bare CR; Esc throws the line away; '|' is a CR.
  Type("\r");
  EXPECT_EQ(h.TakeSent(), "\r");
  Type("never mind\x1b");
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_EQ(h.RowText(24), "");
  Type("one|two\r");
  EXPECT_EQ(h.TakeSent(), "one\rtwo\r");
}

TEST_F(SplitMode, ReceivedTextScrollsInRows1To23AndTheCursorStaysOnTheTypingRow) {
  EnterSplit();
  Type("draft");
  HostSendsLines("line", 30);
  // 23 rows: the last line on row 22, the output cursor on the empty row 23.
  for (int row = 1; row <= 22; ++row)
    EXPECT_EQ(h.RowText(row), "line " + std::to_string(row + 8)) << h.ScreenDump();
  EXPECT_EQ(h.RowText(23), "");
  EXPECT_EQ(h.Row(24), pc::PadRight("draft", 80));
  EXPECT_EQ(h.CursorRow(), 24);
  EXPECT_EQ(h.CursorColumn(), 6);
  // The screen has one cursor and the typing row holds it, so the place where output goes on is
  // kept separately in terminalCursor.
  EXPECT_EQ(h.app->split->terminalCursor.row, 23);
  EXPECT_EQ(h.app->split->terminalCursor.column, 1);

  // Output and typing each go on where they were.
  h.HostSends("more");
  // The host's bytes are still waiting here; the run inside Type handles them together with the
  // key, so neither may disturb the other's position.
  Type("!");
  EXPECT_EQ(h.RowText(23), "more");
  EXPECT_EQ(h.RowText(24), "draft!");
  Type("\r");
  EXPECT_EQ(h.TakeSent(), "draft!\r");
}

TEST_F(SplitMode, OutputOnRow24MovesUpOneRowFirst) {
  // The 23 lines fill rows 1 to 23 and leave the cursor on row 24, where "last" then stands
  // without a line end.
  HostSendsLines("row", 23);
  h.HostSends("last");
  ASSERT_TRUE(h.RunUntilIdle());
  ASSERT_EQ(h.RowText(24), "last");
  EnterSplit();
  EXPECT_EQ(h.RowText(23), "last");
  // Making room costs the top line: "row 1" is gone and "row 2" takes its place.
  EXPECT_EQ(h.RowText(1), "row 2");
  EXPECT_EQ(h.RowText(24), "");
  EXPECT_EQ(h.AttrAt(24, 1), 31);
  // The output cursor has to move up with its text. Had it stayed behind, these letters would land
  // on the typing row or away from "last".
  h.HostSends("ing");
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.RowText(23), "lasting");
}

TEST_F(SplitMode, AltSGivesRow24BackBlankAndLeavesTheOutputCursorWhereItWas) {
  h.app->emulator->SetColours(14, 1);  // yellow on blue
  EnterSplit();
  h.HostSends("abc");
  Type("unsent draft");
  Keys({Alt('s')});
  EXPECT_FALSE(h.app->split->active());
  // Leaving the mode drops the unfinished line; it is neither sent nor kept on the screen.
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_EQ(h.RowText(24), "");
  // The blank row takes the terminal's current colours, not the typing row's: background 1 and
  // foreground 14 give 0x1E.
  EXPECT_EQ(h.AttrAt(24, 1), 0x1E);
  EXPECT_EQ(h.AttrAt(24, 80), 0x1E);
  EXPECT_EQ(h.CursorRow(), 1);
  // "abc" filled columns 1 to 3 of row 1, so output resumes in column 4, whatever was typed on row
  // 24 meanwhile.
  EXPECT_EQ(h.CursorColumn(), 4);
  EXPECT_EQ(CursorShape(), std::make_pair(6, 7));
  EXPECT_EQ(h.app->kit.window(), (pc::Rect{1, 1, 80, 24}));

  // Normal terminal again: output reaches row 24, typed keys go out at once.
  HostSendsLines("x", 30);
  EXPECT_EQ(h.RowText(23), "x 30");
  Type("k");
  EXPECT_EQ(h.TakeSent(), "k");
}

TEST_F(SplitMode, InsertAndOverwriteShowAsCursorShapes) {
  EnterSplit();
  EXPECT_EQ(CursorShape(), std::make_pair(4, 7));  // half height: inserting
  // Ins and ^V both flip the same mode: the first goes from inserting to overwriting, the second
  // back again.
  Keys({pc::key::kIns});
  EXPECT_EQ(CursorShape(), std::make_pair(6, 7));
  Type("\x16");  // ^V
  EXPECT_EQ(CursorShape(), std::make_pair(4, 7));
}

struct WrapCase {
  // Becomes part of the test's name, so it must be unique in the list and hold only letters,
  // digits or underscores.
  const char* name;
  // Holds no CR, so whatever is sent comes from the wrapping alone.
  std::string typed;
  std::string sent;
  std::string next;  // what row 24 holds afterwards
};

class WordWrap : public SplitMode, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WordWrap, BreaksPastColumn68AtTheLastSeparator) {
  const WrapCase& c = GetParam();
  EnterSplit();
  // The text is typed as one burst, so the letters that follow a break must join the carried word
  // on the fresh line.
  Type(c.typed);
  EXPECT_EQ(h.TakeSent(), c.sent);
  EXPECT_EQ(h.Row(24), pc::PadRight(c.next, 80));
  EXPECT_EQ(h.CursorColumn(), static_cast<int>(c.next.size()) + 1);
}

// 64 letters put the separator in column 65 and "bcdef" in 66 to 70. The "e" in column 69 is the
// first past the limit: the line goes out up to and including the separator, and "bcde" moves down
// before "f" joins it.
const std::string k64(64, 'a');
// A broken line is sent with "..." before its CR. Without a separator, exactly 68 characters go:
// 70 typed leave 2 on the row, and 140 typed leave 140 - 2 * 68 = 4.
INSTANTIATE_TEST_SUITE_P(
    Separators, WordWrap,
    ::testing::Values(
        WrapCase{"Blank", k64 + " bcdef", k64 + " ...\r", "bcdef"},
        WrapCase{"Comma", k64 + ",bcdef", k64 + ",...\r", "bcdef"},
        WrapCase{"Hyphen", k64 + "-bcdef", k64 + "-...\r", "bcdef"},
        // A typed blank at column 69 takes the word before it along.
        WrapCase{"BlankPastTheEnd", k64 + " bcd ", k64 + " ...\r", "bcd "},
        // No separator at all: broken at the wrap column.
        WrapCase{"NoSeparator", std::string(70, 'x'), std::string(68, 'x') + "...\r", "xx"},
        WrapCase{"TwoWraps", std::string(140, 'y'),
                 std::string(68, 'y') + "...\r" + std::string(68, 'y') + "...\r", "yyyy"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitMode, WithoutWordWrapTheLineHolds79CharactersAndTheSettingLasts) {
  EnterSplit();
  Type("keep");
  Keys({Alt('w')});  // wrap off; the half-typed line stays
  // "keep" and 80 more make 84 characters for 79 places: 75 of the z's fit, the last 5 are
  // dropped, and column 80 stays blank.
  Type(std::string(80, 'z'));
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_EQ(h.Row(24), "keep" + std::string(75, 'z') + " ");
  Type("\r");
  EXPECT_EQ(h.TakeSent(), "keep" + std::string(75, 'z') + "\r");

  Keys({Alt('s')});
  EnterSplit();
  EXPECT_FALSE(h.app->split->wordWrap);
  Keys({Alt('w')});
  // The 69th character forces the break, which proves that the second Alt-W turned wrapping on
  // again.
  Type(std::string(69, 'q'));
  EXPECT_EQ(h.TakeSent(), std::string(68, 'q') + "...\r");
}

TEST_F(SplitMode, FunctionKeysDoNothingAndKeepTheLine) {
  EnterSplit();
  Type("abc");
  Keys({pc::key::F(1), pc::key::ShiftF(2), pc::key::CtrlF(5), pc::key::AltF(10)});
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_EQ(h.RowText(24), "abc");
  EXPECT_EQ(h.CursorColumn(), 4);
  // The "d" must follow "abc" directly, so the function keys left the insertion point alone as
  // well as the text.
  Type("d\r");
  EXPECT_EQ(h.TakeSent(), "abcd\r");
}

TEST_F(SplitMode, TheQuickCommandMarkShowsUntilTheNextKey) {
  EnterSplit();
  Type("abcdef\x11");  // ^Q
  // Index 78 counts from 0, so this is columns 79 and 80, the right end of the typing row.
  EXPECT_EQ(h.Row(24).substr(78, 2), "^Q");
  EXPECT_EQ(h.AttrAt(24, 79), 0xFF);
  EXPECT_EQ(h.AttrAt(24, 80), 0xFF);
  Type("s");
  EXPECT_EQ(h.Row(24).substr(78, 2), "  ");
  EXPECT_EQ(h.AttrAt(24, 79), 31);
  // The "s" completes the ^Q command and moves the cursor to the start of the line.
  EXPECT_EQ(h.CursorColumn(), 1);
}

TEST_F(SplitMode, TheDumpCommandRunsAndComesBackToTheSameLine) {
  h.HostSends("on screen");
  EnterSplit();
  Type("half typed");
  Keys({Alt('u')});
  EXPECT_EQ(h.RowText(25), "[S]creen, Scrollback [B]uffer, [Esc]:");
  // While the prompt is up, the key answers it and must not join the half-typed line.
  Type("s");
  EXPECT_TRUE(h.FileExists("VANTO.SCD"));
  EXPECT_NE(h.ReadFile("VANTO.SCD").find("on screen"), std::string::npos);
  EXPECT_EQ(h.Row(25).substr(0, 9), " 9600 N81");
  EXPECT_EQ(h.RowText(24), "half typed");
  EXPECT_EQ(h.CursorColumn(), 11);
  Type("!\r");
  EXPECT_EQ(h.TakeSent(), "half typed!\r");
}

TEST_F(SplitMode, AShellFromSplitModeComesBackToTheSameLine) {
  // Stands in for the program being run and returns 0 at once, so Alt-A goes out to the shell and
  // back within one run.
  h.world.program_runner = [](const std::string&, const std::string&, int&) { return 0; };
  EnterSplit();
  Type("half typed");
  Keys({Alt('a')});
  EXPECT_TRUE(h.app->split->active());
  EXPECT_EQ(h.RowText(24), "half typed");
  EXPECT_EQ(h.CursorRow(), 24);
  EXPECT_EQ(h.CursorColumn(), 11);
  // The output still keeps off the typing row.
  HostSendsLines("after", 30);
  // Row 22 again, as in a 23-row window: the window's limit must survive the return from the
  // shell, or output would reach row 24.
  EXPECT_EQ(h.RowText(22), "after 30");
  EXPECT_EQ(h.RowText(24), "half typed");
  Type(" line\r");
  EXPECT_EQ(h.TakeSent(), "half typed line\r");
}

}  // namespace
}  // namespace vanto::test
