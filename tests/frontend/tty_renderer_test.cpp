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
  std::string Frame() {
    std::string out;
    renderer_.Render(Shown(), out);
    return out;
  }
  // Draws the first frame and returns what the next one adds.
  void DrawOnce() {
    std::string out;
    renderer_.Reset(out);
    renderer_.Render(Shown(), out);
  }

  std::array<std::uint8_t, kRows * kColumns * 2> cells_{};
  pc::Frame view_;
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
    renderer_.Render(Shown(), out);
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
  pc::Frame view = TextFrame(1, 1);
  view.cells.assign(cell.begin(), cell.end());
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
  view_.cell_height = 8;
  std::string out;
  renderer_.Reset(out);
  out.clear();
  renderer_.Render(Shown(), out);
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
  view_.cell_height = 14;
  EXPECT_EQ(Frame(), "\x1b[3 q");
  view_.cursor_visible = false;
  EXPECT_EQ(Frame(), "\x1b[?25l");
  EXPECT_EQ(Frame(), "");
  view_.cursor_visible = true;
  view_.cursor_row = 24;
  view_.cursor_column = 79;
  EXPECT_EQ(Frame(), "\x1b[25;80H\x1b[?25h");
}

TEST_F(TtyRendererTest, SmallTerminalClipsTheScreen) {
  renderer_.SetTerminalSize(20, 40);
  for (int c = 0; c < kColumns; ++c) Put(24, c, 'Z');
  for (int r = 0; r < kRows; ++r) Put(r, 60, 'Y');
  Put(19, 39, 'W');
  view_.cursor_row = 22;
  const std::string out = [&] {
    std::string o;
    renderer_.Reset(o);
    renderer_.Render(Shown(), o);
    return o;
  }();
  EXPECT_EQ(out.find('Z'), std::string::npos);
  EXPECT_EQ(out.find('Y'), std::string::npos);
  EXPECT_NE(out.find('W'), std::string::npos);
  EXPECT_EQ(Count(out, " ") + 1, 20u * 40u);
  EXPECT_FALSE(out.ends_with("\x1b[?25h"));  // the cursor is off the terminal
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
    renderer.Render(Shown(), out);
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
