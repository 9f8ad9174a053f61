// Bytes from the host in, screen out: each case runs a fresh VANTO, sends
// its bytes through the main loop and checks the rows it names and the
// cursor.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "term_test_support.h"

namespace vanto::test {
namespace {

// Feeds byte strings to the terminal and compares the text and cursor they leave, with one test
// body serving all the tables. Each table entry is a Golden, and the body gives it a newly started
// harness, so nothing such as a saved cursor passes from one case to the next. A case therefore
// builds its own screen first, often with numbered rows or line feeds, and then sends the sequence
// under test. Colours are not compared here.
struct Golden {
  // Becomes the suffix of the test's name, so it must be unique within its table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string bytes;
  // An empty list leaves only the cursor to be checked, as in RightStopsAtColumn80.
  std::vector<std::pair<int, std::string>> rows;  // row, its text without trailing blanks
  int cursorRow, cursorColumn;
};

// Keeps ESC out of the literal that follows. A hex escape takes in every hex digit after it, so
// "\x1bA" would be read as one oversized escape instead of ESC and 'A'.
std::string E(std::string_view rest) { return std::string(1, kEsc) + std::string(rest); }

class GoldenScreens : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenScreens, Match) {
  const Golden& g = GetParam();
  VantoHarness h;
  h.Start();
  Receive(h, g.bytes);
  // RowText drops trailing blanks, so "" stands for a blank row whether it was erased or never
  // written. EXPECT rather than ASSERT lets one run report every row that differs.
  for (const auto& [row, text] : g.rows) EXPECT_EQ(h.RowText(row), text) << "row " << row << "\n" << h.ScreenDump();
  EXPECT_EQ(h.CursorRow(), g.cursorRow);
  EXPECT_EQ(h.CursorColumn(), g.cursorColumn);
}

const std::string kRows12 = NumberedRows(12);

// The 25 numbered rows scroll the window once: row02 moves to the top and row25 ends on row 24,
// its five characters leaving the cursor in column 6.
INSTANTIATE_TEST_SUITE_P(
    Text, GoldenScreens,
    ::testing::Values(
        Golden{"Plain", "Hello", {{1, "Hello"}}, 1, 6},
        Golden{"CrLfAndBackspace", "ab\r\ncd\x08", {{1, "ab"}, {2, "c"}}, 2, 2},
        Golden{"WrapsAfterColumn80", std::string(80, 'a') + "b", {{1, std::string(80, 'a')}, {2, "b"}}, 2, 2},
        Golden{"ScrollsAtTheBottom", NumberedRows(25), {{1, "row02"}, {24, "row25"}}, 24, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// A count of zero or less does not move, while one that is no number, such as "5;10", moves by
// one. For addressing, an unusable part keeps its old value: "-3;7" stays on the row and goes to
// column 7. A zero row or one beyond 24 refuses the whole move, column included.
INSTANTIATE_TEST_SUITE_P(
    CursorMoves, GoldenScreens,
    ::testing::Values(
        Golden{"UpStopsAtTheTop", "\r\n\r\nabc" + E("[5A") + "x", {{1, "   x"}, {3, "abc"}}, 1, 5},
        Golden{"UpZeroDoesNotMove", "\r\n\r\nab" + E("[0A") + "x", {{3, "abx"}}, 3, 4},
        Golden{"UpNegativeDoesNotMove", "\r\n\r\nab" + E("[-2A") + "x", {{3, "abx"}}, 3, 4},
        Golden{"InvalidCountMovesOne", "\r\n\r\nab" + E("[5;10A") + "x", {{2, "  x"}, {3, "ab"}}, 2, 4},
        Golden{"DownStopsAtRow24", E("[30B") + "x", {{24, "x"}}, 24, 2},
        Golden{"RightStopsAtColumn80", E("[100C"), {}, 1, 80},
        Golden{"LeftByThree", "abcdef" + E("[3D") + "X", {{1, "abcXef"}}, 1, 5},
        Golden{"LeftStopsAtColumn1", "abc" + E("[99D") + "Y", {{1, "Ybc"}}, 1, 2},
        Golden{"HomeWithoutParameters", "abc\r\ndef" + E("[H") + "X", {{1, "Xbc"}}, 1, 2},
        Golden{"RowAloneKeepsTheColumn", "abc" + E("[10H") + "X", {{1, "abc"}, {10, "   X"}}, 10, 5},
        Golden{"ColumnAloneKeepsTheRow", "\r\nab" + E("[;20H") + "X", {{2, "ab" + std::string(17, ' ') + "X"}}, 2, 21},
        Golden{"RowAndColumnWithF", E("[5;10f") + "X", {{5, std::string(9, ' ') + "X"}}, 5, 11},
        Golden{"OutsideTheWindowStays", "abc" + E("[30;5H") + "X", {{1, "abcX"}}, 1, 5},
        Golden{"RowZeroIsRefused", "ab" + E("[0;5H") + "X", {{1, "abX"}}, 1, 4},
        Golden{"NegativeRowKeepsTheRow", "\r\nab" + E("[-3;7H") + "X", {{2, "ab    X"}}, 2, 8},
        Golden{"InvalidColumnKeepsTheColumn", "\r\nab" + E("[5;10;3H") + "X", {{5, "  X"}}, 5, 4},
        Golden{"SaveAndRestore", "ab" + E("[s") + "\r\ncd" + E("[u") + "X", {{1, "abX"}, {2, "cd"}}, 1, 4},
        Golden{"RestoreWithoutSaveGoesHome", "abc" + E("[u") + "X", {{1, "Xbc"}}, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ESC [2J erases from the cursor to the end of the window, not the whole of it, and leaves the
// cursor in place. ESC [1J includes the cursor's cell: at column 3, "row03" becomes three blanks
// and "03".
INSTANTIATE_TEST_SUITE_P(
    Erasing, GoldenScreens,
    ::testing::Values(
        Golden{"TwoJFromRow10", kRows12 + E("[10;3H") + E("[2J"),
               {{1, "row01"}, {9, "row09"}, {10, "ro"}, {11, ""}, {12, ""}}, 10, 3},
        Golden{"FormFeedLikeTwoJ", kRows12 + E("[10;3H") + "\x0c", {{9, "row09"}, {10, "ro"}, {11, ""}}, 10, 3},
        Golden{"JWithoutParameter", kRows12 + E("[10;3H") + E("[J"), {{9, "row09"}, {10, "ro"}, {12, ""}}, 10, 3},
        Golden{"ZeroJ", kRows12 + E("[10;3H") + E("[0J"), {{9, "row09"}, {10, "ro"}, {12, ""}}, 10, 3},
        Golden{"OneJ", NumberedRows(4) + E("[3;3H") + E("[1J"), {{1, ""}, {2, ""}, {3, "   03"}, {4, "row04"}}, 3, 3},
        Golden{"OtherJDoesNothing", NumberedRows(3) + E("[2;2H") + E("[3J"), {{1, "row01"}, {2, "row02"}, {3, "row03"}}, 2, 2},
        Golden{"KWhateverTheParameter", "abcdef" + E("[4D") + E("[1K"), {{1, "ab"}}, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ESC counts among the 255 characters kept: ESC, '[' and 253 digits fill three rows of 80 and 15
// cells of the fourth. In the shorter cases a digit, '(' or control byte after ESC does not end
// the sequence, so ESC 7 H acts as ESC H.
INSTANTIATE_TEST_SUITE_P(
    Sequences, GoldenScreens,
    ::testing::Values(
        Golden{"UnsupportedCsiIsPrinted", E("[?25h"), {{1, "\x1b[?25h"}}, 1, 7},
        Golden{"ControlBytesAreSwallowedIntoTheSequence", "ab" + E("\r\nC") + "X", {{1, "ab X"}, {2, ""}}, 1, 5},
        Golden{"ParenBIsCursorDown", "a" + E("(B") + "X", {{1, "a"}, {2, " X"}}, 2, 3},
        Golden{"EscBlankDoesNothing", "a" + E(" ") + "b", {{1, "ab"}}, 1, 3},
        Golden{"Esc7ThenHIsHome", "abc" + E("7Hello"), {{1, "ello"}}, 1, 5},
        Golden{"UnknownVt52LetterIgnored", "a" + E("Z") + "b", {{1, "ab"}}, 1, 3},
        // Only the first 255 characters are kept, so the stored text ends in
        // a digit and is printed.
        Golden{"OverlongSequenceKeepsItsFirst255", E("[" + std::string(300, '1') + "A"),
               {{1, "\x1b[" + std::string(78, '1')}, {2, std::string(80, '1')}, {3, std::string(80, '1')},
                {4, std::string(15, '1')}},
               4, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// A direct address byte is its position plus 31: '%' is 37, giving row 6, and '*' is 42, giving
// column 11. 0x7F gives 96, which is clipped to the last row or column. 0x1F gives 0, and then the
// column is not used either.
INSTANTIATE_TEST_SUITE_P(
    Vt52, GoldenScreens,
    ::testing::Values(
        Golden{"Up", "\r\nabc" + E("A") + "X", {{1, "   X"}, {2, "abc"}}, 1, 5},
        Golden{"Down", "a" + E("B") + "X", {{2, " X"}}, 2, 3},
        Golden{"Right", "a" + E("C") + "X", {{1, "a X"}}, 1, 4},
        Golden{"Left", "abc" + E("D") + E("D") + "X", {{1, "aXc"}}, 1, 3},
        Golden{"EdgesDoNothing", E("A") + E("D") + "X", {{1, "X"}}, 1, 2},
        Golden{"Home", NumberedRows(3) + E("H") + "X", {{1, "Xow01"}}, 1, 2},
        Golden{"EraseToEnd", NumberedRows(3) + E("[2;3H") + E("J"), {{1, "row01"}, {2, "ro"}, {3, ""}}, 2, 3},
        Golden{"ClearLine", NumberedRows(2) + E("[1;3H") + E("K"), {{1, "ro"}, {2, "row02"}}, 1, 3},
        Golden{"ClearWindow", NumberedRows(3) + E("j"), {{1, ""}, {3, ""}}, 1, 1},
        Golden{"DirectAddress", E("Y%*") + "X", {{6, std::string(10, ' ') + "X"}}, 6, 12},
        Golden{"DirectAddressClipped", E("Y\x7f\x7f"), {}, 24, 80},
        // The two bytes come unmasked from the ring: 0xA5 and 0xAA are far
        // beyond row 24 and column 80, not 0x25 and 0x2A.
        Golden{"DirectAddressBytesAreNotMasked", E("Y\xa5\xaa"), {}, 24, 80},
        Golden{"DirectAddressBelowOneIsRefused", "ab" + E("Y\x1f\x30") + "X", {{1, "abX"}}, 1, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vanto::test
