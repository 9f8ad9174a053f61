// The scrollback buffer: what is stored when lines scroll off, and the
// viewer on Alt-V.
#include <gtest/gtest.h>

#include <vector>

#include "pc/keyboard.h"
#include "term_rig.h"
#include "term_test_support.h"

namespace vanto::test {
namespace {

// Strips bytes up to 32 from the end, so NULs and control characters go along with blanks. The
// cast matters: where char is signed, bytes from 128 up would compare as negative and be stripped
// too.
std::string Trimmed(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
  return s;
}

std::string Line(int n) { return "line " + std::to_string(n); }

// One row of the table: lines pushed into a fresh buffer of `rows` rows, and what must be in it
// afterwards. `stored` may be shorter than `rows`; the rows it leaves out must read as blank.
struct PushCase {
  const char* name;
  int rows;
  std::vector<std::string> pushed;
  std::vector<std::string> stored;  // rows 1.., trimmed
  // The 1-based row the next line would go to: 4 after three stored lines.
  int next;
};

class Pushes : public ::testing::TestWithParam<PushCase> {};

TEST_P(Pushes, StoreAsTheTableSays) {
  const PushCase& c = GetParam();
  term_rig::TermRig rig(c.rows);
  Scrollback& s = *rig.scrollback;
  ASSERT_TRUE(s.scrollbackReady);
  for (const std::string& line : c.pushed) s.PushScrollbackLine(pc::PadRight(line, 80));
  EXPECT_EQ(s.scrollbackNext, c.next);
  for (int r = 1; r <= c.rows; ++r) {
    const std::string want = r <= static_cast<int>(c.stored.size()) ? c.stored[r - 1] : "";
    EXPECT_EQ(Trimmed(s.ReadScrollbackRow(r)), want) << "row " << r;
    // With a buffer, even an unused row reads as a full 80 characters, which is why the texts are
    // compared trimmed.
    EXPECT_EQ(s.ReadScrollbackRow(r).size(), 80u);
  }
}

std::vector<std::string> Lines(int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(Line(i));
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pushes,
    ::testing::Values(
        PushCase{"InOrder", 24, {"a", "b", "c"}, {"a", "b", "c"}, 4},
        PushCase{"AFirstEmptyLineRepeatsTheEmptyStart", 24, {"", "a"}, {"a"}, 2},
        PushCase{"ARunOfEmptyLinesIsStoredOnce", 24, {"a", "", "", "", "", "", "b"}, {"a", "", "b"}, 4},
        PushCase{"ARepeatAfterAnotherLineIsKept", 24, {"a", "b", "a"}, {"a", "b", "a"}, 4},
        PushCase{"TrailingBlanksAndControlsDoNotCount", 24, {"a", "a    ", "a\t\x01", "b"}, {"a", "b"}, 3},
        PushCase{"LeadingBlanksDo", 24, {"a", " a"}, {"a", " a"}, 3},
        PushCase{"AFullBufferKeepsOneRowLess", 24, Lines(1, 30), Lines(8, 30), 24},
        PushCase{"ThreeRowsKeepTwo", 3, {"a", "b", "c", "d"}, {"c", "d"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scrollback, CreationNeedsRowsAndMemory) {
  term_rig::TermRig rig;
  Scrollback& s = *rig.scrollback;
  rig.settings.scrollbackLines = 400;
  EXPECT_TRUE(s.CreateScrollback());
  EXPECT_EQ(s.rows(), 400);
  rig.settings.scrollbackLines = 0;
  EXPECT_FALSE(s.CreateScrollback());
  EXPECT_FALSE(s.scrollbackReady);
  rig.settings.scrollbackLines = 24;
  // A cell takes two bytes, so 24 rows need 3840; the budget leaves 3839 free, one too few.
  rig.machine->heap().set_budget(rig.machine->heap().used() + 2 * 80 * 24 - 1);
  EXPECT_FALSE(s.CreateScrollback());
  // Without a buffer nothing is stored and nothing can be read.
  s.PushScrollbackLine(pc::PadRight("text", 80));
  EXPECT_EQ(s.scrollbackNext, 1);
  // An empty string, not the 80 blanks of an unused row.
  EXPECT_EQ(s.ReadScrollbackRow(1), "");
}

// --- Hand-over from the emulator ---------------------------------------------------------

TEST(ScrollbackHandOver, ACharacterInTheLastCellPassesTheTopRowFirst) {
  VantoHarness h;
  h.Start();
  Scrollback& s = *h.app->scrollback;
  // The y lands in column 79 and leaves the cursor in column 80, so the z that follows fills the
  // last cell and scrolls the window.
  Receive(h, NumberedRows(24) + "\x1b[24;79Hy");
  EXPECT_EQ(s.scrollbackNext, 1);  // column 79: no scroll coming
  Receive(h, "z");
  EXPECT_EQ(Trimmed(s.ReadScrollbackRow(1)), "row01");
  EXPECT_EQ(h.RowText(1), "row02");
  EXPECT_EQ(s.scrollbackNext, 2);
}

TEST(ScrollbackHandOver, ALineFeedOnTheBottomRowPassesTheTopRow) {
  VantoHarness h;
  h.Start();
  Scrollback& s = *h.app->scrollback;
  Receive(h, NumberedRows(24) + "\r\n");
  EXPECT_EQ(Trimmed(s.ReadScrollbackRow(1)), "row01");
  Receive(h, "\x1b[1;1H\n\n");  // LF above the bottom row: nothing
  EXPECT_EQ(s.scrollbackNext, 2);
}

// The sequence is printed as 203 characters from column 6 of row 24. That wraps past column 80
// twice, so the window scrolls two rows and row03 comes to the top, yet the buffer stays empty.
TEST(ScrollbackHandOver, UnsupportedSequencesPrintedAtTheBottomAreNotPassed) {
  VantoHarness h;
  h.Start();
  Receive(h, NumberedRows(24) + "\x1b[" + std::string(200, '1') + "q");
  EXPECT_EQ(h.app->scrollback->scrollbackNext, 1);
  EXPECT_EQ(h.RowText(1), "row03");
}

// --- The viewer ---------------------------------------------------------------------------

// A VANTO with `rows` scrollback rows and lines "line 1" to "line n" scrolled
// off the window, the last 24 lines still on the screen.
void StartWithScrolledLines(VantoHarness& h, int rows, int n) {
  h.Start();
  // The row count is read when the buffer is created, so it is set first, and both come before the
  // text that is to scroll off.
  h.app->settings.scrollbackLines = rows;
  ASSERT_TRUE(h.app->scrollback->CreateScrollback());
  std::string text;
  // No line end follows the last line; one more would scroll off line n + 1 as well.
  for (int i = 1; i <= n + 24; ++i) text += (i > 1 ? "\r\n" : "") + Line(i);
  Receive(h, text);
  ASSERT_EQ(Trimmed(h.RowText(24)), Line(n + 24));
}

void OpenViewer(VantoHarness& h) {
  h.Key(pc::key::Alt('v'));
  ASSERT_TRUE(h.RunUntilIdle());
}

// Runs until idle after the key, so that the checks that follow see the window already redrawn.
void Press(VantoHarness& h, std::uint16_t key) {
  h.Key(key);
  ASSERT_TRUE(h.RunUntilIdle());
}

// Window row 1 shows `first`, and the rows after it the next lines, up to
// `last`; the rows after that are blank.
void ExpectView(const VantoHarness& h, int first, int last) {
  for (int row = 1; row <= 24; ++row) {
    const int n = first + row - 1;
    EXPECT_EQ(h.RowText(row), n <= last ? Line(n) : "") << "row " << row << "\n" << h.ScreenDump();
  }
}

TEST(ScrollbackViewer, AFullDefaultBufferShowsItsLast23LinesAboveABlankRow) {
  VantoHarness h;
  StartWithScrolledLines(h, 24, 30);
  OpenViewer(h);
  ExpectView(h, 8, 30);
  EXPECT_EQ(h.AttrAt(1, 1), 15);
  EXPECT_EQ(h.AttrAt(24, 80), 15);
}

TEST(ScrollbackViewer, KeysPageThroughTheGrid) {
  VantoHarness h;
  StartWithScrolledLines(h, 100, 30);
  const std::string status = h.Row(25);
  OpenViewer(h);
  ExpectView(h, 7, 30);  // the newest line on the bottom row
  EXPECT_EQ(h.Row(25), status);
  Press(h, pc::key::kDown);  // at the end already
  ExpectView(h, 7, 30);
  Press(h, pc::key::kPgDn);
  ExpectView(h, 7, 30);
  Press(h, pc::key::kUp);
  ExpectView(h, 6, 30);
  Press(h, pc::key::kHome);
  ExpectView(h, 1, 30);
  Press(h, pc::key::kUp);  // at the top already
  ExpectView(h, 1, 30);
  Press(h, pc::key::kDown);
  ExpectView(h, 2, 30);
  Press(h, pc::key::kPgDn);  // not past the newest line
  ExpectView(h, 7, 30);
  Press(h, pc::key::kPgUp);
  ExpectView(h, 1, 30);
  Press(h, pc::key::kEnd);
  ExpectView(h, 7, 30);
  Press(h, pc::key::Char('x'));  // other keys do nothing
  Press(h, pc::key::kLeft);
  ExpectView(h, 7, 30);
  // While the viewer is open, keys are not passed on to the host, not even the x it ignores.
  EXPECT_EQ(h.TakeSent(), "");
}

TEST(ScrollbackViewer, EscPutsTheTerminalBack) {
  VantoHarness h;
  StartWithScrolledLines(h, 100, 30);
  const std::string screen = h.ScreenDump();
  OpenViewer(h);
  Press(h, pc::key::kEsc);
  EXPECT_EQ(h.ScreenDump(), screen);
  EXPECT_EQ(h.CursorRow(), 24);
  EXPECT_EQ(h.CursorColumn(), 8);
  EXPECT_EQ(h.TakeSent(), "");
  Receive(h, "!");  // and the terminal carries on where it was
  EXPECT_EQ(h.RowText(24), Line(54) + "!");
}

TEST(ScrollbackViewer, FewerLinesThanAPageStartAtRowOne) {
  VantoHarness h;
  StartWithScrolledLines(h, 100, 5);
  OpenViewer(h);
  ExpectView(h, 1, 5);
  // Five lines do not fill a page, so End must stay at row 1 instead of counting back to a row
  // before it.
  Press(h, pc::key::kEnd);
  ExpectView(h, 1, 5);
}

TEST(ScrollbackViewer, WithoutABufferTheWindowIsEmptyUntilEsc) {
  VantoHarness h;
  h.Start();
  Receive(h, "text");
  h.app->settings.scrollbackLines = 0;
  ASSERT_FALSE(h.app->scrollback->CreateScrollback());
  OpenViewer(h);
  ExpectView(h, 1, 0);
  Press(h, pc::key::kHome);
  ExpectView(h, 1, 0);
  Press(h, pc::key::kEsc);
  EXPECT_EQ(h.RowText(1), "text");
}

TEST(ScrollbackViewer, WithoutMemoryToSaveTheWindowItDoesNotOpen) {
  VantoHarness h;
  StartWithScrolledLines(h, 24, 30);
  const std::string screen = h.ScreenDump();
  // Set after the scrollback exists, with nothing left to allocate, so what fails is the viewer's
  // own saving of the window.
  h.machine->heap().set_budget(h.machine->heap().used());
  OpenViewer(h);
  EXPECT_EQ(h.ScreenDump(), screen);
  h.TypeText("a");  // back in the terminal: the key goes to the host
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), "a");
}

}  // namespace
}  // namespace vanto::test
