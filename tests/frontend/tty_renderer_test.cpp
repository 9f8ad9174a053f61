#include "host/frontend/tty_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "ansi_screen.h"
#include "host/frontend/cp437.h"

namespace host {
namespace {

using testing::AnsiCell;
using testing::AnsiScreen;

constexpr int kRows = 25;
constexpr int kColumns = 80;

// A colour text screen as an adapter renders it: the 16 text colours, each
// attribute colour its own palette entry.
pc::Frame TextFrame(int columns, int rows) {
  pc::Frame f;
  f.text = true;
  f.columns = columns;
  f.rows = rows;
  f.cell_height = 8;
  f.cursor_visible = true;
  f.cursor_start = 6;
  f.cursor_end = 7;
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t hi = (i & 8) ? 0x55 : 0x00;
    f.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(((i & 4) ? 0xAA : 0) + hi),
                                              static_cast<std::uint8_t>(i == 6 ? 0x55 : ((i & 2) ? 0xAA : 0) + hi),
                                              static_cast<std::uint8_t>(((i & 1) ? 0xAA : 0) + hi)};
    f.attribute_colours[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  }
  return f;
}

// The renderer's output goes through a small ANSI terminal and the tests
// compare the screen it shows with the machine's: any sequences that give
// the same picture are right.
class TtyRendererTest : public ::testing::Test {
 protected:
  TtyRendererTest() : view_(TextFrame(kColumns, kRows)) {
    Fill(' ', 0x07);
    view_.cursor_row = 0;
    view_.cursor_column = 0;
  }
  // The frame with the cells as they are now.
  const pc::Frame& Shown() {
    view_.cells.assign(cells_.begin(), cells_.end());
    return view_;
  }

  void Fill(std::uint8_t ch, std::uint8_t attr) {
    for (int i = 0; i < kRows * kColumns; ++i) {
      cells_[2 * i] = ch;
      cells_[2 * i + 1] = attr;
    }
  }
  void Put(int row, int column, std::uint8_t ch, std::uint8_t attr = 0x07) {
    cells_[2 * (row * kColumns + column)] = ch;
    cells_[2 * (row * kColumns + column) + 1] = attr;
  }
  // One frame onto the terminal; what it wrote is returned as well.
  std::string Frame() {
    std::string out;
    renderer_.Render(Shown(), out);
    term_.drawn = 0;
    term_.Feed(out);
    return out;
  }
  // A cleared terminal and the first frame on it.
  void DrawOnce() {
    std::string out;
    renderer_.Reset(out);
    term_.Feed(out);
    Frame();
  }
  // The terminal shows what the machine's screen holds: the glyph of
  // every cell in its colours (colour display, bit 7 blinking).
  ::testing::AssertionResult ShowsTheScreen(int rows = kRows, int columns = kColumns) const {
    return ShowsTheScreenOn(term_, rows, columns);
  }
  ::testing::AssertionResult ShowsTheScreenOn(const AnsiScreen& term, int rows = kRows, int columns = kColumns) const {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const std::uint8_t ch = cells_[2 * (r * kColumns + c)];
        const std::uint8_t attr = cells_[2 * (r * kColumns + c) + 1];
        AnsiCell want{Cp437Glyph(ch), attr & 0x0F, (attr >> 4) & 7, (attr & 0x80) != 0, false};
        if (!(term.At(r, c) == want))
          return ::testing::AssertionFailure() << "row " << r << " column " << c;
      }
    if (term.faults) return ::testing::AssertionFailure() << term.faults << " faults";
    return ::testing::AssertionSuccess();
  }

  std::array<std::uint8_t, kRows * kColumns * 2> cells_{};
  pc::Frame view_;
  TtyRenderer renderer_{ColourDepth::kAnsi16};
  AnsiScreen term_;
};

TEST_F(TtyRendererTest, FirstFrameDrawsEveryCellThenOnlyChanges) {
  Fill('.', 0x07);
  DrawOnce();
  EXPECT_TRUE(ShowsTheScreen());
  EXPECT_EQ(Frame(), "");  // nothing changed: nothing to write

  Put(5, 10, 'X');
  Frame();
  EXPECT_TRUE(ShowsTheScreen());
  EXPECT_EQ(term_.drawn, 1);
  EXPECT_EQ(term_.cursor_row, 0);  // the cursor back where the PC has it
  EXPECT_EQ(term_.cursor_column, 0);
  EXPECT_TRUE(term_.cursor_visible);

  // Neighbours and a gap on the same row; the last column and the next
  // row's first (the terminal's wrap is not relied on).
  Put(2, 3, 'A');
  Put(2, 4, 'B');
  Put(2, 8, 'C');
  Put(3, 79, 'D');
  Put(4, 0, 'E');
  Frame();
  EXPECT_TRUE(ShowsTheScreen());
  EXPECT_EQ(term_.drawn, 5);
}

// What the terminal shows for a single cell 'A' with `attr` on a fresh one.
AnsiCell CellFor(std::uint8_t attr, bool mono, bool blink, ColourDepth depth) {
  std::array<std::uint8_t, 2> cell{'A', attr};
  pc::Frame view = TextFrame(1, 1);
  view.cells.assign(cell.begin(), cell.end());
  view.mono = mono;
  view.blink_enabled = blink;
  view.cursor_visible = false;
  TtyRenderer renderer(depth);
  std::string out;
  renderer.Reset(out);
  renderer.Render(view, out);
  AnsiScreen term(1, 1);
  term.Feed(out);
  EXPECT_EQ(term.faults, 0) << out;
  return term.At(0, 0);
}

TEST(TtyRendererColours, AttributeBytesShowAsThePcShowsThem) {
  const auto kAnsi = ColourDepth::kAnsi16;
  const auto kTrue = ColourDepth::kTrueColour;
  struct Case {
    std::uint8_t attr;
    bool mono;
    bool blink;
    ColourDepth depth;
    AnsiCell shown;
  } cases[] = {
      {0x07, false, true, kAnsi, {U'A', 7, 0, false, false}},
      {0x1E, false, true, kAnsi, {U'A', 14, 1, false, false}},  // yellow on blue
      {0x43, false, true, kAnsi, {U'A', 3, 4, false, false}},   // cyan on red
      {0x5C, false, true, kAnsi, {U'A', 12, 5, false, false}},  // light red on magenta
      {0x68, false, true, kAnsi, {U'A', 8, 6, false, false}},   // dark grey on brown
      {0x8C, false, true, kAnsi, {U'A', 12, 0, true, false}},   // bit 7 blinks
      {0x8C, false, false, kAnsi, {U'A', 12, 8, false, false}}, // or brightens the background
      {0x06, false, true, kTrue, {U'A', 6, 0, false, false}},
      {0x79, false, true, kTrue, {U'A', 9, 7, false, false}},
      // With the 256-colour palette the text keeps the 16 colours.
      {0x1E, false, true, ColourDepth::k256, {U'A', 14, 1, false, false}},
      {0x07, true, true, kAnsi, {U'A', 7, 0, false, false}},
      {0x0F, true, true, kAnsi, {U'A', 15, 0, false, false}},
      {0x70, true, true, kAnsi, {U'A', 0, 7, false, false}},
      {0x01, true, true, kAnsi, {U'A', 7, 0, false, true}},     // underlined
      {0x09, true, true, kAnsi, {U'A', 15, 0, false, true}},
      {0x87, true, true, kAnsi, {U'A', 7, 0, true, false}},
      {0x00, true, true, kAnsi, {U' ', 0, 0, false, false}},    // invisible
      {0x88, true, true, kAnsi, {U' ', 0, 0, false, false}},
  };
  for (const Case& c : cases) {
    const AnsiCell shown = CellFor(c.attr, c.mono, c.blink, c.depth);
    EXPECT_TRUE(shown == c.shown) << std::hex << int(c.attr) << (c.mono ? " mono" : "")
                                  << (c.blink ? "" : " no blink") << std::dec << ": shown "
                                  << shown.fg << " on " << shown.bg;
  }
}

TEST_F(TtyRendererTest, ColourChangesFromCellToCellShowRight) {
  DrawOnce();
  Put(0, 0, 'a', 0x1F);
  Put(0, 1, 'b', 0x9F);
  Put(0, 2, 'c', 0x97);
  Put(0, 3, 'd', 0x17);
  Put(0, 4, 'e', 0x07);
  Frame();
  EXPECT_TRUE(ShowsTheScreen());
}

TEST_F(TtyRendererTest, GlyphsAreCodePage437InUtf8) {
  const std::pair<std::uint8_t, const char*> samples[] = {
      {0x01, "☺"}, {0x0F, "☼"}, {0x1F, "▼"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"},
      {0xB0, "░"}, {0xB3, "│"}, {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"}, {0xE1, "ß"},
      {0xEA, "Ω"}, {0xFE, "■"}, {0x00, " "}, {0xFF, " "}, {'A', "A"}};
  for (const auto& [byte, utf8] : samples) {
    std::string s;
    AppendUtf8(s, Cp437Glyph(byte));
    EXPECT_EQ(s, utf8) << std::hex << int(byte);
  }
  // Every glyph of the upper half is its own: typed back, it gives the byte.
  for (int b = 0x80; b <= 0xFE; ++b) {
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(static_cast<std::uint8_t>(b))), b) << std::hex << b;
  }
  EXPECT_EQ(Cp437FromUnicode(0x00A0), 0xFF);
  EXPECT_FALSE(Cp437FromUnicode(0x20AC));  // no euro sign in the code page
  EXPECT_FALSE(Cp437FromUnicode('A'));

  DrawOnce();
  Put(1, 0, 0xC9);
  Put(1, 1, 0xB1);
  Frame();
  EXPECT_EQ(term_.At(1, 0).glyph, U'╔');
  EXPECT_EQ(term_.At(1, 1).glyph, U'▒');
  EXPECT_TRUE(ShowsTheScreen());
}

TEST_F(TtyRendererTest, CursorFollowsPositionShapeAndVisibility) {
  view_.cursor_row = 10;
  view_.cursor_column = 20;
  view_.cursor_start = 6;
  view_.cursor_end = 7;
  view_.cell_height = 8;
  DrawOnce();
  struct Step {
    const char* what;
    int row, column, start, end, height;
    bool visible;
    int shape;  // 3 underline, 1 block
  } steps[] = {
      {"first frame", 10, 20, 6, 7, 8, true, 3},
      {"moved along the row", 10, 21, 6, 7, 8, true, 3},
      {"moved back", 10, 5, 6, 7, 8, true, 3},
      {"a full block", 10, 5, 0, 7, 8, true, 1},
      {"half a cell is still a block", 10, 5, 4, 7, 8, true, 1},
      {"underline in a taller cell", 10, 5, 12, 13, 14, true, 3},
      {"hidden", 10, 5, 12, 13, 14, false, 3},
      {"shown at the last cell", 24, 79, 12, 13, 14, true, 3},
  };
  for (const Step& s : steps) {
    view_.cursor_row = s.row;
    view_.cursor_column = s.column;
    view_.cursor_start = s.start;
    view_.cursor_end = s.end;
    view_.cell_height = s.height;
    view_.cursor_visible = s.visible;
    Frame();
    EXPECT_EQ(term_.cursor_visible, s.visible) << s.what;
    if (s.visible) {
      EXPECT_EQ(term_.cursor_row, s.row) << s.what;
      EXPECT_EQ(term_.cursor_column, s.column) << s.what;
      EXPECT_EQ(term_.cursor_shape, s.shape) << s.what;
    }
    EXPECT_EQ(Frame(), "") << s.what << ": nothing changed";
  }
  EXPECT_EQ(term_.faults, 0);
}

// The screen's cells from (row, column), `rows` by `columns` of them, are
// on the terminal from (term_row, term_column).
::testing::AssertionResult ShowsArea(const AnsiScreen& term, const std::uint8_t* cells, int row,
                                     int column, int term_row, int term_column, int rows,
                                     int columns) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const char32_t want = Cp437Glyph(cells[2 * ((row + r) * kColumns + column + c)]);
      if (term.At(term_row + r, term_column + c).glyph != want)
        return ::testing::AssertionFailure() << "screen row " << row + r << " column " << column + c;
    }
  return ::testing::AssertionSuccess();
}

// A terminal of 40x20: the status line (row 25) stays on the terminal's
// bottom row; above it, 19 rows and 40 columns around the cursor.
TEST_F(TtyRendererTest, SmallTerminalKeepsTheStatusLineAndTheCursorInView) {
  renderer_.SetTerminalSize(20, 40);
  term_ = AnsiScreen(20, 40);
  for (int c = 0; c < kColumns; ++c) Put(24, c, c < 40 ? 'S' : 's');
  for (int r = 0; r < kRows; ++r) Put(r, 60, 'Y');
  Put(18, 20, 'W');
  Put(19, 30, 'V');
  view_.cursor_visible = false;
  DrawOnce();
  EXPECT_TRUE(ShowsArea(term_, cells_.data(), 0, 0, 0, 0, 19, 40));
  EXPECT_TRUE(ShowsArea(term_, cells_.data(), 24, 0, 19, 0, 1, 40));
  EXPECT_EQ(term_.faults, 0);
  EXPECT_EQ(renderer_.hidden_rows(), 5);
  EXPECT_EQ(renderer_.hidden_columns(), 40);

  // The cursor goes to row 23, column 61: the view follows it, as little as
  // keeps it in sight (rows 5-23, columns 22-61).
  view_.cursor_visible = true;
  view_.cursor_row = 22;
  view_.cursor_column = 60;
  Frame();
  EXPECT_TRUE(ShowsArea(term_, cells_.data(), 4, 21, 0, 0, 19, 40));
  EXPECT_TRUE(ShowsArea(term_, cells_.data(), 24, 21, 19, 0, 1, 40));
  EXPECT_EQ(term_.cursor_row, 18);
  EXPECT_EQ(term_.cursor_column, 39);
  EXPECT_TRUE(term_.cursor_visible);

  // A cursor on the status line moves nothing.
  view_.cursor_row = 24;
  view_.cursor_column = 45;
  Frame();
  EXPECT_EQ(term_.drawn, 0);
  EXPECT_EQ(term_.cursor_row, 19);
  EXPECT_EQ(term_.cursor_column, 24);
  EXPECT_EQ(term_.faults, 0);
}

// A terminal larger than the screen shows it in its middle, in a frame,
// with a row outside it for the host's notices.
TEST_F(TtyRendererTest, LargeTerminalCentresAndFramesTheScreen) {
  renderer_.SetTerminalSize(31, 100);
  term_ = AnsiScreen(31, 100);
  Fill('.', 0x07);
  view_.cursor_visible = false;
  DrawOnce();
  EXPECT_TRUE(ShowsArea(term_, cells_.data(), 0, 0, 3, 10, 25, 80));
  EXPECT_EQ(term_.At(2, 9).glyph, U'\u250C');
  EXPECT_EQ(term_.At(28, 90).glyph, U'\u2518');
  EXPECT_EQ(term_.At(15, 9).glyph, U'\u2502');
  EXPECT_EQ(term_.At(1, 50).glyph, U' ');
  EXPECT_EQ(renderer_.hidden_rows(), 0);

  renderer_.SetNotice("tcp:x:23: the far end hung up");
  Frame();
  EXPECT_EQ(term_.At(29, 1).glyph, U't');
  EXPECT_EQ(term_.At(29, 1).fg, 0);
  EXPECT_EQ(term_.At(29, 1).bg, 7);
  EXPECT_EQ(term_.At(29, 99).bg, 7);  // the whole row
  // Cleared, the notice's row is blank again and the screen as it was.
  renderer_.ClearNotice();
  Frame();
  EXPECT_EQ(term_.At(29, 1).glyph, U' ');
  EXPECT_EQ(term_.At(29, 1).bg, 0);
  EXPECT_TRUE(ShowsArea(term_, cells_.data(), 0, 0, 3, 10, 25, 80));

  // Finishing wipes a notice and leaves the cursor below the frame.
  renderer_.SetNotice("bye");
  Frame();
  std::string out;
  renderer_.Finish(out);
  term_.Feed(out);
  EXPECT_EQ(term_.At(29, 1).glyph, U' ');
  EXPECT_EQ(term_.cursor_row, 29);
  EXPECT_EQ(term_.cursor_column, 0);
  EXPECT_EQ(term_.faults, 0);
}

// Without a spare row the notice covers the top shown row until cleared.
TEST_F(TtyRendererTest, ANoticeWithoutASpareRowCoversTheTopRow) {
  renderer_.SetTerminalSize(25, 80);
  Fill('.', 0x07);
  DrawOnce();
  renderer_.SetNotice("hello");
  Frame();
  EXPECT_EQ(term_.At(0, 1).glyph, U'h');
  EXPECT_EQ(term_.At(0, 1).bg, 7);
  Put(0, 5, 'X');  // under the notice: not drawn yet
  Put(1, 5, 'Y');
  Frame();
  EXPECT_EQ(term_.At(0, 5).glyph, U'o');
  EXPECT_EQ(term_.At(1, 5).glyph, U'Y');
  renderer_.ClearNotice();
  Frame();
  EXPECT_TRUE(ShowsTheScreen());
}

TEST_F(TtyRendererTest, ModeAndBlinkChangesRedrawEverything) {
  Fill('.', 0x87);
  DrawOnce();
  EXPECT_TRUE(ShowsTheScreen());
  view_.blink_enabled = false;
  Frame();
  EXPECT_EQ(term_.drawn, 2000);
  EXPECT_EQ(term_.At(7, 7).bg, 8);  // bit 7 now brightens the background
  EXPECT_FALSE(term_.At(7, 7).blink);

  // 40 columns: the wider screen goes from the terminal first.
  view_.blink_enabled = true;
  view_.columns = 40;
  Frame();
  EXPECT_EQ(term_.drawn, 1000);
  EXPECT_EQ(term_.At(3, 40).glyph, U' ');
  EXPECT_EQ(term_.At(3, 39).glyph, U'.');
  EXPECT_EQ(term_.faults, 0);
}

TEST_F(TtyRendererTest, FinishLeavesTheCursorBelowTheLastShownRow) {
  struct Case {
    const char* what;
    int row;
    std::uint8_t ch;
    std::uint8_t attr;
    int cursor_row;  // where the shell's prompt will come
  } cases[] = {
      {"text on row 4", 3, 'B', 0x07, 4},
      {"a coloured blank bar", 24, ' ', 0x1F, 24},
      {"black on black is blank", 9, 'Q', 0x00, 0},
      {"nothing shown", -1, ' ', 0x07, 0},
  };
  for (const Case& c : cases) {
    Fill(' ', 0x07);
    if (c.row >= 0) Put(c.row, 30, c.ch, c.attr);
    TtyRenderer renderer(ColourDepth::kAnsi16);
    AnsiScreen term;
    std::string out;
    renderer.Render(Shown(), out);
    renderer.Finish(out);
    term.Feed(out);
    EXPECT_EQ(term.faults, 0) << c.what;
    EXPECT_EQ(term.cursor_row, c.cursor_row) << c.what;
    EXPECT_EQ(term.cursor_column, 0) << c.what;
    EXPECT_TRUE(term.cursor_visible) << c.what;
    EXPECT_TRUE(term.pen == AnsiCell{}) << c.what << ": the terminal's own colours";
    if (c.row >= 0 && c.attr != 0) {
      EXPECT_EQ(term.At(c.row, 30).glyph, static_cast<char32_t>(c.ch)) << c.what;
    }
  }
}

TEST_F(TtyRendererTest, ReleaseGivesADefaultTerminalAndTheNextFrameIsComplete) {
  Fill('.', 0x1E);
  view_.cursor_start = 6;
  view_.cursor_end = 7;
  view_.cell_height = 8;
  DrawOnce();
  std::string out;
  renderer_.Release(out);
  term_.Feed(out);
  EXPECT_TRUE(term_.pen == AnsiCell{});
  EXPECT_EQ(term_.cursor_shape, 0);
  EXPECT_TRUE(term_.cursor_visible);
  // Someone else used the terminal meanwhile; the next frame puts it all back.
  term_ = AnsiScreen();
  out.clear();
  renderer_.Reset(out);
  term_.Feed(out);
  Frame();
  EXPECT_EQ(term_.drawn, 2000);
  EXPECT_TRUE(ShowsTheScreen());
}

// A 4:3 graphics screen, light red in the top-left corner (`red_w` x
// `red_h` pixels), blue elsewhere.
pc::Frame Picture(int width = 134, int height = 100, int red_w = 66, int red_h = 50) {
  pc::Frame f;
  f.text = false;
  f.width = width;
  f.height = height;
  f.palette[0] = {0x00, 0x00, 0xAA};
  f.palette[1] = {0xFF, 0x55, 0x55};
  f.pixels.assign(static_cast<std::size_t>(width * height), 0);
  for (int y = 0; y < red_h; ++y)
    for (int x = 0; x < red_w; ++x) f.pixels[static_cast<std::size_t>(y * width + x)] = 1;
  return f;
}

TEST_F(TtyRendererTest, AGraphicsScreenIsShownInHalfBlocksAndTheTextComesBack) {
  for (ColourDepth depth : {ColourDepth::kAnsi16, ColourDepth::kTrueColour}) {
    TtyRenderer renderer(depth);
    AnsiScreen term;
    std::string out;
    renderer.Reset(out);
    renderer.Render(Shown(), out);
    renderer.Render(Picture(), out);
    term.Feed(out);
    // In the 80 x 25 cells a terminal of unknown size is taken to have, a
    // 4:3 picture is 67 columns wide (half a cell being square), centred;
    // here two by two pixels make each half of a cell.
    const char32_t half = U'\u2580';
    EXPECT_EQ(term.At(0, 5), (AnsiCell{U' ', 7, 0, false, false}));
    EXPECT_EQ(term.At(0, 6), (AnsiCell{half, 12, 12, false, false}));
    EXPECT_EQ(term.At(12, 38), (AnsiCell{half, 12, 1, false, false}));  // pixel rows 48-49 over 50-51
    EXPECT_EQ(term.At(13, 6), (AnsiCell{half, 1, 1, false, false}));
    EXPECT_EQ(term.At(0, 40), (AnsiCell{half, 1, 1, false, false}));
    EXPECT_EQ(term.At(24, 72), (AnsiCell{half, 1, 1, false, false}));
    EXPECT_EQ(term.At(24, 73), (AnsiCell{U' ', 7, 0, false, false}));
    EXPECT_FALSE(term.cursor_visible);
    EXPECT_EQ(term.faults, 0);
    // The same picture again writes no cell.
    out.clear();
    renderer.Render(Picture(), out);
    EXPECT_EQ(out.find("\u2580"), std::string::npos);
    // Text mode again: the whole text screen.
    Put(3, 4, 'T', 0x1E);
    out.clear();
    renderer.Render(Shown(), out);
    term.Feed(out);
    EXPECT_EQ(term.At(3, 4), (AnsiCell{U'T', 14, 1, false, false}));
    EXPECT_EQ(term.At(0, 0), (AnsiCell{U' ', 7, 0, false, false}));
  }
}

TEST(PictureArea, FitsTheTerminalInTheMonitorsShapeAndNeverGrowsThePicture) {
  struct Case {
    int width, height, rows, columns;
    CellArea area;
  } cases[] = {
      {640, 480, 25, 80, {0, 6, 25, 67}},    // 67 x 50 half cells
      {640, 480, 50, 200, {0, 33, 50, 133}},
      {640, 480, 60, 60, {18, 0, 23, 60}},   // a narrow terminal: width decides
      {320, 200, 150, 400, {15, 40, 120, 320}},  // 320 x 240 at most
      {640, 350, 24, 80, {0, 8, 24, 64}},
      {1024, 768, 24, 80, {0, 8, 24, 64}},
      {16, 8, 25, 80, {9, 32, 6, 16}},
  };
  for (const Case& c : cases) {
    pc::Frame f;
    f.width = c.width;
    f.height = c.height;
    EXPECT_EQ(PictureArea(f, c.rows, c.columns), c.area) << c.width << "x" << c.height << " in "
                                                        << c.columns << "x" << c.rows;
  }
}

TEST_F(TtyRendererTest, AGraphicsScreenFillsALargeTerminalAndMovesWhenItIsResized) {
  TtyRenderer renderer(ColourDepth::kTrueColour);
  renderer.SetTerminalSize(50, 120);
  AnsiScreen term(50, 120);
  std::string out;
  renderer.Reset(out);
  renderer.Render(Picture(240, 180, 120, 90), out);
  term.Feed(out);
  // 100 half cells high would make it 133 wide: the 120 columns decide,
  // and it is 90 half cells high, rows 2 to 46.
  EXPECT_EQ(term.At(2, 0), (AnsiCell{U'\u2580', 12, 12, false, false}));
  EXPECT_EQ(term.At(24, 59), (AnsiCell{U'\u2580', 12, 1, false, false}));
  EXPECT_EQ(term.At(2, 60), (AnsiCell{U'\u2580', 1, 1, false, false}));
  EXPECT_EQ(term.At(46, 119), (AnsiCell{U'\u2580', 1, 1, false, false}));
  EXPECT_EQ(term.At(1, 0), (AnsiCell{U' ', 7, 0, false, false}));
  EXPECT_EQ(term.At(47, 0), (AnsiCell{U' ', 7, 0, false, false}));
  EXPECT_EQ(term.faults, 0);

  // A smaller terminal: the picture is laid out again on a cleared screen.
  renderer.SetTerminalSize(25, 80);
  AnsiScreen small(25, 80);
  out.clear();
  renderer.Render(Picture(), out);
  small.Feed(out);
  EXPECT_EQ(small.At(0, 6), (AnsiCell{U'\u2580', 12, 12, false, false}));
  EXPECT_EQ(small.faults, 0);
}

// Whether a sixel image shows the frame as the renderer fits it to a
// terminal of 80 x 25 cells that reports no size in pixels (cells of 8 x 16
// taken): 640 x 384 pixels, its last row left free, the 4:3 picture 512 x
// 384 in the middle, each pixel the frame's nearest its place, black
// around it.
::testing::AssertionResult ImageShowsTheFrame(const testing::SixelImage& image, const pc::Frame& frame) {
  if (image.width != 640 || image.height != 384)
    return ::testing::AssertionFailure() << "an image of " << image.width << "x" << image.height;
  if (image.aspect_num != image.aspect_den) return ::testing::AssertionFailure() << "pixels not square";
  const auto level = [](std::uint8_t v) {
    return static_cast<std::uint8_t>(((v * 100u + 127) / 255 * 255 + 50) / 100);
  };
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const bool inside = x >= 64 && x < 576;
      const pc::Rgb c = inside ? frame.PixelRgb((x - 64) * frame.width / 512, y * frame.height / 384) : pc::Rgb{};
      if (!(image.At(x, y) == testing::SixelPixel{true, level(c.r), level(c.g), level(c.b)}))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

TEST_F(TtyRendererTest, WithSixelsAGraphicsScreenIsOneImageAndTextComesBackAsText) {
  TtyRenderer renderer(ColourDepth::kTrueColour);
  renderer.set_sixel(true);
  AnsiScreen term;
  std::string out;
  renderer.Reset(out);
  renderer.Render(Shown(), out);
  // 100 rows: the last band of six is short.
  const pc::Frame picture = Picture(134, 100, 67, 53);
  renderer.Render(picture, out);
  term.Feed(out);
  // One whole image (DCS to ST) at the top-left corner, no text over it
  // and no cursor.
  ASSERT_EQ(term.images.size(), 1u);
  EXPECT_EQ(term.images[0].row, 0);
  EXPECT_EQ(term.images[0].column, 0);
  EXPECT_TRUE(ImageShowsTheFrame(term.images[0].image, picture));
  for (int r = 0; r < term.rows(); ++r)
    for (int c = 0; c < term.columns(); ++c) EXPECT_EQ(term.At(r, c).glyph, U' ') << r << "," << c;
  EXPECT_FALSE(term.cursor_visible);
  EXPECT_EQ(term.faults, 0);
  // A changed picture is a new image over the old one, from a known place
  // though the last image left the cursor wherever the terminal put it.
  const pc::Frame changed = Picture(134, 100, 60, 50);
  out.clear();
  renderer.Render(changed, out);
  term.Feed(out);
  ASSERT_EQ(term.images.size(), 2u);
  EXPECT_EQ(term.images[1].row, 0);
  EXPECT_EQ(term.images[1].column, 0);
  EXPECT_TRUE(ImageShowsTheFrame(term.images[1].image, changed));
  EXPECT_EQ(term.faults, 0);

  // Back in text mode the image is cleared away, the text drawn from a
  // known place, and the cursor put back where the machine has it.
  Put(3, 4, 'T', 0x1E);
  view_.cursor_row = 7;
  view_.cursor_column = 12;
  out.clear();
  renderer.Render(Shown(), out);
  term.Feed(out);
  EXPECT_TRUE(term.images.empty());
  EXPECT_TRUE(ShowsTheScreenOn(term));
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_EQ(term.cursor_row, 7);
  EXPECT_EQ(term.cursor_column, 12);

  // Leaving with a picture up: the cursor comes back below it, visible.
  out.clear();
  renderer.Render(picture, out);
  renderer.Finish(out);
  term.Feed(out);
  ASSERT_EQ(term.images.size(), 1u);
  EXPECT_EQ(term.images[0].row, 0);
  EXPECT_EQ(term.images[0].column, 0);
  EXPECT_TRUE(term.cursor_known);
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_EQ(term.cursor_row, term.rows() - 1);
  EXPECT_EQ(term.cursor_column, 0);
  EXPECT_EQ(term.faults, 0);
}

// The host's notices show over a picture too: on a row the picture leaves
// free, else over its top row until they go.
TEST_F(TtyRendererTest, ANoticeShowsBesideOrOverAPicture) {
  struct Case {
    int rows, columns;
    int notice_row;   // where the notice goes
    int first_row;    // the picture's first row, and its left column
    int left;
  } cases[] = {
      {50, 80, 49, 10, 0},  // 80 x 60 half cells, rows 10-39
      {25, 80, 0, 0, 6},    // the picture fills every row
  };
  for (const Case& c : cases) {
    TtyRenderer renderer(ColourDepth::kAnsi16);
    renderer.SetTerminalSize(c.rows, c.columns);
    AnsiScreen term(c.rows, c.columns);
    std::string out;
    renderer.Reset(out);
    renderer.Render(Picture(), out);
    renderer.SetNotice("screenshot vanto-0001.png");
    renderer.Render(Picture(134, 100, 60, 50), out);  // a little less red
    term.Feed(out);
    EXPECT_EQ(term.At(c.notice_row, 1).glyph, U's') << c.rows;
    EXPECT_EQ(term.At(c.notice_row, 1).bg, 7) << c.rows;
    const AnsiCell red{U'\u2580', 12, 12, false, false};
    if (c.notice_row != c.first_row) {
      EXPECT_EQ(term.At(c.first_row, c.left), red) << c.rows;
    }
    renderer.ClearNotice();
    out.clear();
    renderer.Render(Picture(), out);
    term.Feed(out);
    EXPECT_EQ(term.At(c.first_row, c.left), red) << c.rows;
    EXPECT_EQ(term.At(c.notice_row, 1), (AnsiCell{U' ', 7, 0, false, false})) << c.rows;
    EXPECT_EQ(term.faults, 0);
  }
}

}  // namespace
}  // namespace host
