#include "host/frontend/tty_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "host/frontend/cp437.h"

namespace host {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

class TtyRendererTest : public ::testing::Test {
 protected:
  TtyRendererTest() {
    Fill(' ', 0x07);
    view_.cells = cells_.data();
    view_.cursor_row = 0;
    view_.cursor_column = 0;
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
  std::string Frame() {
    std::string out;
    renderer_.Render(view_, out);
    return out;
  }
  // Draws the first frame and returns what the next one adds.
  void DrawOnce() {
    std::string out;
    renderer_.Reset(out);
    renderer_.Render(view_, out);
  }

  std::array<std::uint8_t, kRows * kColumns * 2> cells_{};
  pc::TextView view_;
  TtyRenderer renderer_{ColourDepth::kAnsi16};
};

std::size_t Count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

TEST_F(TtyRendererTest, FirstFrameDrawsEveryCellThenOnlyChanges) {
  Fill('.', 0x07);
  const std::string first = [&] {
    std::string out;
    renderer_.Reset(out);
    renderer_.Render(view_, out);
    return out;
  }();
  EXPECT_EQ(Count(first, "."), 2000u);
  EXPECT_EQ(Count(first, "m"), 2u);  // the reset and one pen for the whole screen
  EXPECT_EQ(Frame(), "");            // nothing changed: nothing to write

  // One cell: hide the cursor, move there, draw it, put the cursor back.
  Put(5, 10, 'X');
  EXPECT_EQ(Frame(), "\x1b[?25l\x1b[6;11HX\x1b[H\x1b[?25h");

  // Neighbours are drawn in one run; a gap on the same row is skipped forward.
  Put(2, 3, 'A');
  Put(2, 4, 'B');
  Put(2, 8, 'C');
  EXPECT_EQ(Frame(), "\x1b[?25l\x1b[3;4HAB\x1b[3CC\x1b[H\x1b[?25h");

  // After the last column the terminal's cursor is not trusted to wrap.
  Put(3, 79, 'D');
  Put(4, 0, 'E');
  EXPECT_EQ(Frame(), "\x1b[?25l\x1b[4;80HD\x1b[5HE\x1b[H\x1b[?25h");
}

// The SGR sequence written for a single cell with `attr` on a fresh terminal.
std::string SgrFor(std::uint8_t attr, bool mono, bool blink, ColourDepth depth) {
  std::array<std::uint8_t, 2> cell{'A', attr};
  pc::TextView view;
  view.columns = 1;
  view.rows = 1;
  view.cells = cell.data();
  view.mono = mono;
  view.blink_enabled = blink;
  view.cursor_visible = false;
  TtyRenderer renderer(depth);
  std::string out;
  renderer.Reset(out);
  out.clear();
  renderer.Render(view, out);
  const auto start = out.find("\x1b[0;");
  if (start == std::string::npos) return "no SGR in " + out;
  const auto end = out.find('m', start);
  return out.substr(start + 2, end - start - 2) + (out.substr(end + 1) == "A" ? "" : " shows " + out.substr(end + 1));
}

TEST(TtyRendererColours, AttributeBytesBecomeSgr) {
  const auto kAnsi = ColourDepth::kAnsi16;
  struct Case {
    std::uint8_t attr;
    bool mono;
    bool blink;
    ColourDepth depth;
    std::string sgr;
  } cases[] = {
      {0x07, false, true, kAnsi, "0;37;40"},
      {0x1E, false, true, kAnsi, "0;93;44"},   // yellow on blue
      {0x43, false, true, kAnsi, "0;36;41"},   // cyan on red
      {0x5C, false, true, kAnsi, "0;91;45"},   // light red on magenta
      {0x68, false, true, kAnsi, "0;90;43"},   // dark grey on brown
      {0x8C, false, true, kAnsi, "0;91;40;5"}, // bit 7 blinks
      {0x8C, false, false, kAnsi, "0;91;100"}, // or brightens the background
      {0x06, false, true, ColourDepth::kTrueColour, "0;38;2;170;85;0;48;2;0;0;0"},
      {0x79, false, true, ColourDepth::kTrueColour, "0;38;2;85;85;255;48;2;170;170;170"},
      {0x07, true, true, kAnsi, "0;37;40"},
      {0x0F, true, true, kAnsi, "0;97;40"},
      {0x70, true, true, kAnsi, "0;30;47"},
      {0x01, true, true, kAnsi, "0;37;40;4"},
      {0x09, true, true, kAnsi, "0;97;40;4"},
      {0x87, true, true, kAnsi, "0;37;40;5"},
      {0x00, true, true, kAnsi, "0;30;40 shows  "},  // invisible: drawn as a space
      {0x88, true, true, kAnsi, "0;30;40 shows  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SgrFor(c.attr, c.mono, c.blink, c.depth), c.sgr)
        << std::hex << int(c.attr) << (c.mono ? " mono" : "") << (c.blink ? "" : " no blink");
  }
  EXPECT_EQ(ColourDepthFromEnv("truecolor"), ColourDepth::kTrueColour);
  EXPECT_EQ(ColourDepthFromEnv("24bit"), ColourDepth::kTrueColour);
  EXPECT_EQ(ColourDepthFromEnv(nullptr), ColourDepth::kAnsi16);
  EXPECT_EQ(ColourDepthFromEnv("yes"), ColourDepth::kAnsi16);
}

TEST_F(TtyRendererTest, SgrNamesOnlyWhatChanges) {
  DrawOnce();
  view_.cursor_visible = false;
  Frame();
  Put(0, 0, 'a', 0x1F);
  Put(0, 1, 'b', 0x9F);
  Put(0, 2, 'c', 0x97);
  Put(0, 3, 'd', 0x17);
  EXPECT_EQ(Frame(), "\x1b[97;44ma\x1b[5mb\x1b[37mc\x1b[25md");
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
  EXPECT_NE(Frame().find("\x1b[2H╔▒"), std::string::npos);
}

TEST_F(TtyRendererTest, CursorFollowsPositionShapeAndVisibility) {
  view_.cursor_row = 10;
  view_.cursor_column = 20;
  view_.cursor_start = 6;
  view_.cursor_end = 7;
  view_.char_height = 8;
  std::string out;
  renderer_.Reset(out);
  out.clear();
  renderer_.Render(view_, out);
  EXPECT_TRUE(out.ends_with("\x1b[3 q\x1b[11;21H\x1b[?25h")) << out;  // underline

  view_.cursor_column = 21;
  EXPECT_EQ(Frame(), "\x1b[C");  // only moved: no hide, no shape
  view_.cursor_column = 5;
  EXPECT_EQ(Frame(), "\x1b[11;6H");
  view_.cursor_start = 0;
  EXPECT_EQ(Frame(), "\x1b[1 q");  // a full block
  view_.cursor_start = 4;
  EXPECT_EQ(Frame(), "");  // half a cell is still a block
  view_.cursor_start = 12;
  view_.cursor_end = 13;
  view_.char_height = 14;
  EXPECT_EQ(Frame(), "\x1b[3 q");
  view_.cursor_visible = false;
  EXPECT_EQ(Frame(), "\x1b[?25l");
  EXPECT_EQ(Frame(), "");
  view_.cursor_visible = true;
  view_.cursor_row = 24;
  view_.cursor_column = 79;
  EXPECT_EQ(Frame(), "\x1b[25;80H\x1b[?25h");
}

// A terminal of 40x20: the status line (row 25) stays on the terminal's
// bottom row; above it, 19 rows and 40 columns around the cursor.
TEST_F(TtyRendererTest, SmallTerminalKeepsTheStatusLineAndTheCursorInView) {
  renderer_.SetTerminalSize(20, 40);
  for (int c = 0; c < kColumns; ++c) Put(24, c, c < 40 ? 'S' : 's');
  for (int r = 0; r < kRows; ++r) Put(r, 60, 'Y');
  Put(18, 20, 'W');  // in the first view, not in the second
  Put(19, 30, 'V');  // the first row below it
  const auto draw = [&] {
    std::string o;
    renderer_.Reset(o);
    renderer_.Render(view_, o);
    return o;
  };
  std::string out = draw();
  EXPECT_EQ(Count(out, "S"), 40u);
  EXPECT_NE(out.find("\x1b[20H" + std::string(40, 'S')), std::string::npos) << "status line on the bottom row";
  EXPECT_EQ(out.find('s'), std::string::npos);
  EXPECT_EQ(out.find('Y'), std::string::npos);
  EXPECT_NE(out.find('W'), std::string::npos);
  EXPECT_EQ(out.find('V'), std::string::npos);
  // Every cell of the terminal once (one more blank is in the cursor
  // shape's sequence).
  EXPECT_EQ(Count(out, " ") - 1 + Count(out, "W") + 40, 20u * 40u);
  EXPECT_EQ(renderer_.hidden_rows(), 5);
  EXPECT_EQ(renderer_.hidden_columns(), 40);

  // The cursor goes to row 23, column 61: the view follows it, as little as
  // keeps it in sight, and everything is drawn again where it now lands.
  view_.cursor_visible = true;
  view_.cursor_row = 22;
  view_.cursor_column = 60;
  out = Frame();
  EXPECT_EQ(out.find("\x1b[2J"), out.find("\x1b[0m\x1b[2J") + 4) << "cleared first";
  EXPECT_NE(out.find('V'), std::string::npos);  // rows 5-23 now
  EXPECT_EQ(out.find('W'), std::string::npos);  // columns 22-61 now
  EXPECT_EQ(Count(out, "Y"), 20u);
  EXPECT_NE(out.find("\x1b[20H" + std::string(19, 'S') + std::string(20, 's') + "Y"),
            std::string::npos);
  EXPECT_TRUE(out.ends_with("\x1b[19;40H\x1b[?25h")) << "the cursor in the last shown row and column";

  // A cursor on the status line moves nothing.
  view_.cursor_row = 24;
  view_.cursor_column = 45;
  out = Frame();
  EXPECT_EQ(out, "\x1b[20;25H");
}

// A terminal larger than the screen shows it in its middle, in a frame,
// and has a row outside it for the host's notices.
TEST_F(TtyRendererTest, LargeTerminalCentresAndFramesTheScreen) {
  renderer_.SetTerminalSize(31, 100);
  std::string out;
  renderer_.Reset(out);
  renderer_.Render(view_, out);
  // Rows 4-28, columns 11-90; the frame one cell around.
  EXPECT_NE(out.find("\x1b[3;10H\u250C"), std::string::npos) << out.substr(0, 80);
  EXPECT_NE(out.find("\u2518"), std::string::npos);
  EXPECT_EQ(renderer_.hidden_rows(), 0);
  Put(1, 0, 'A');
  Put(24, 79, 'Z');
  out = Frame();
  EXPECT_NE(out.find("\x1b[5;11HA"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[28;90HZ"), std::string::npos) << out;

  renderer_.SetNotice("tcp:x:23: the far end hung up");
  out = Frame();
  EXPECT_NE(out.find("\x1b[30;47m\x1b[30H tcp:x:23: the far end hung up \x1b[K"),
            std::string::npos)
      << out;
  // Cleared, the notice's row is cleared with the rest.
  renderer_.ClearNotice();
  out = Frame();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(out.find("far end"), std::string::npos);

  // Finishing leaves the cursor below the frame.
  renderer_.SetNotice("bye");
  Frame();
  out.clear();
  renderer_.Finish(out);
  EXPECT_NE(out.find("\x1b[30H\x1b[2K"), std::string::npos) << "the notice row is wiped";
  EXPECT_NE(out.find("\x1b[29H\r\n"), std::string::npos) << out;
}

// Without a spare row the notice covers the top shown row until cleared.
TEST_F(TtyRendererTest, ANoticeWithoutASpareRowCoversTheTopRow) {
  renderer_.SetTerminalSize(25, 80);
  Fill('.', 0x07);
  DrawOnce();
  renderer_.SetNotice("hello");
  std::string out = Frame();
  EXPECT_TRUE(out.find("\x1b[30;47m\x1b[H hello \x1b[K") != std::string::npos) << out;
  Put(0, 5, 'X');  // under the notice: not drawn yet
  Put(1, 5, 'Y');
  out = Frame();
  EXPECT_EQ(out.find('X'), std::string::npos);
  EXPECT_NE(out.find('Y'), std::string::npos);
  renderer_.ClearNotice();
  out = Frame();
  EXPECT_NE(out.find('X'), std::string::npos);
  EXPECT_EQ(out.find("hello"), std::string::npos);
}

TEST_F(TtyRendererTest, ModeAndBlinkChangesRedrawEverything) {
  Fill('.', 0x07);
  DrawOnce();
  view_.blink_enabled = false;
  EXPECT_EQ(Count(Frame(), "."), 2000u);

  // 40 columns: the terminal is cleared of the wider screen first.
  view_.columns = 40;
  const std::string narrow = Frame();
  EXPECT_NE(narrow.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(Count(narrow, "."), 1000u);
}

TEST_F(TtyRendererTest, FinishLeavesTheCursorBelowTheLastShownRow) {
  struct Case {
    const char* what;
    int row;
    std::uint8_t ch;
    std::uint8_t attr;
    std::string move;
  } cases[] = {
      {"text on row 4", 3, 'B', 0x07, "\x1b[4H\r\n"},
      {"a coloured blank bar", 24, ' ', 0x1F, "\x1b[25H\r\n"},
      {"black on black is blank", 9, 'Q', 0x00, "\x1b[H"},
      {"nothing shown", -1, ' ', 0x07, "\x1b[H"},
  };
  for (const Case& c : cases) {
    Fill(' ', 0x07);
    if (c.row >= 0) Put(c.row, 30, c.ch, c.attr);
    TtyRenderer renderer(ColourDepth::kAnsi16);
    std::string out;
    renderer.Render(view_, out);
    out.clear();
    renderer.Finish(out);
    EXPECT_TRUE(out.starts_with("\x1b[0m")) << c.what;
    EXPECT_TRUE(out.ends_with(c.move + "\x1b[?25h")) << c.what << ": " << out;
  }
}

TEST_F(TtyRendererTest, ReleaseGivesADefaultTerminalAndTheNextFrameIsComplete) {
  Fill('.', 0x07);
  DrawOnce();
  std::string out;
  renderer_.Release(out);
  EXPECT_EQ(out, "\x1b[0m\x1b[0 q\x1b[?25h");
  out.clear();
  renderer_.Reset(out);
  EXPECT_EQ(Count(Frame(), "."), 2000u);
}

}  // namespace
}  // namespace host
