/*
 * Fetches the colour and drawing pages through a simulated call and judges them in two ways: by
 * searching the raw bytes for escape sequences, and by feeding them to a ToyScreen and reading
 * what stands at a row and column, both counted from 1. Page is the common way in and returns the
 * bytes both checks work on. One parameterized test covers the ANSI and the VT52 drawing, which
 * share a layout.
 */
#include "session_fixture.h"
#include "toy_screen.h"

namespace hostsim::test {
namespace {

class PagesTest : public SessionTest {
 protected:
  // The bytes of one page, from the menu choice to its "Press Enter".
  std::string Page(const char* choice) {
    // The log-on is part of this, so a test calls Page once and then carries on in the same call.
    LogOn();
    Choose(choice);
    // EXPECT is used because an ASSERT can only stand in a function that returns void.
    EXPECT_TRUE(Expect("Press Enter for the menu !"));
    return last();
  }
};

TEST_F(PagesTest, ColourPageShowsEveryPairWithBoldBlinkReverseAndReset) {
  const std::string page = Page("2");
  for (int fg = 30; fg <= 37; ++fg) {
    for (int bg = 40; bg <= 47; ++bg) {
      const std::string pair = "\x1b[" + std::to_string(fg) + ";" + std::to_string(bg) + "m Ab ";
      EXPECT_NE(page.find(pair), std::string::npos) << fg << ";" << bg;
    }
    for (const char* style : {"1;", "5;", "1;5;"})
      EXPECT_NE(page.find("\x1b[" + std::string(style) + std::to_string(fg) + "m"),
                std::string::npos)
          << style << fg;
  }
  for (const char* code : {"\x1b[7m", "\x1b[0m", "\x1b[m"})
    EXPECT_NE(page.find(code), std::string::npos);
  // Every colour sample ends in a reset, so the labels stay in plain text.
  ToyScreen screen;
  screen.Feed(page);
  // Row 4 is the line for background 40: its label, then a sample for each of the eight foreground
  // colours.
  EXPECT_EQ(screen.Row(4), "  40    Ab   Ab   Ab   Ab   Ab   Ab   Ab   Ab");
  Send("\r");
  ASSERT_TRUE(Expect("Main menu"));
}

// What differs between the two drawing pages. The box and the compass centre are in the same place
// on both, so their positions stand in the test itself.
struct Drawing {
  const char* choice;
  const char* title;
  int north_row, south_row, west_column, east_column;
  const char* line_erased;
  const char* screen_erased;
};

class DrawingTest : public PagesTest, public ::testing::WithParamInterface<Drawing> {};

TEST_P(DrawingTest, DrawsTheBoxCompassAndErasuresInTheirPlaces) {
  const Drawing& d = GetParam();
  const std::string page = Page(d.choice);
  ToyScreen screen;
  // Something left on the screen from before must go.
  screen.Feed(std::string(24 * 80, 'x'));
  screen.Feed(page);

  EXPECT_NE(screen.Row(1).find(d.title), std::string::npos) << screen.Row(1);
  // 35 dashes and two corners make 37 characters, which fill columns 4 to 40.
  const std::string edge = "+" + std::string(35, '-') + "+";
  EXPECT_EQ(screen.Text(3, 4, 37), edge);
  EXPECT_EQ(screen.Text(11, 4, 37), edge);
  for (int row = 4; row <= 10; ++row) {
    EXPECT_EQ(screen.At(row, 4), '|') << row;
    EXPECT_EQ(screen.At(row, 40), '|') << row;
    // The screen was filled with x before, so a blank just right of the box shows that the page
    // cleared it and that the edge does not run over.
    EXPECT_EQ(screen.At(row, 41), ' ') << row;
  }
  EXPECT_EQ(screen.At(7, 60), '+');
  // The arms are measured from the centre at row 7, column 60. On the ANSI page N and S are two
  // rows away (5 and 9), on the VT52 page one (6 and 8).
  EXPECT_EQ(screen.At(d.north_row, 60), 'N');
  EXPECT_EQ(screen.At(d.south_row, 60), 'S');
  EXPECT_EQ(screen.At(7, d.west_column), 'W');
  EXPECT_EQ(screen.At(7, d.east_column), 'E');
  EXPECT_EQ(screen.Row(17), "   ##########" + std::string(d.line_erased));
  EXPECT_EQ(screen.Row(19), std::string(40, '.') + d.screen_erased);
  // An erased row compares equal to the empty string, so any x left from the first fill would show
  // up.
  for (int row = 20; row <= 23; ++row) EXPECT_EQ(screen.Row(row), "") << row;
  EXPECT_EQ(screen.Row(24), "Press Enter for the menu !");
}

INSTANTIATE_TEST_SUITE_P(AnsiAndVt52, DrawingTest,
                         ::testing::Values(Drawing{"3", "Cursor addressing", 5, 9, 55, 65,
                                                   " <- ESC [ K erased the rest of the line",
                                                   " <- ESC [ J erased to the end"},
                                           Drawing{"4", "VT52 sequences", 6, 8, 58, 62,
                                                   " <- ESC K erased the rest of the line",
                                                   " <- ESC J erased to the end"}));

TEST_F(PagesTest, CursorPageRestoresTheSavedPosition) {
  ToyScreen screen;
  screen.Feed(Page("3"));
  // The two marks "><" touch only if the cursor came back to exactly the saved column, although
  // row 15 was written in between.
  EXPECT_EQ(screen.Row(13), "   ESC [ s saved here >< and ESC [ u came back");
  EXPECT_EQ(screen.Row(15), "   (this line was written after the save)");
}

TEST_F(PagesTest, Vt52PageAddressesWithOffsetBytesAndHomes) {
  const std::string page = Page("4");
  // Row 3, column 4: ESC Y, then 31 + 3 and 31 + 4.
  EXPECT_NE(page.find("\x1bY\"#+---"), std::string::npos);
  EXPECT_EQ(page.find("\x1b["), std::string::npos) << "an ANSI sequence on the VT52 page";
  ToyScreen screen;
  screen.Feed(page);
  EXPECT_EQ(screen.At(1, 1), '*');
}

}  // namespace
}  // namespace hostsim::test
