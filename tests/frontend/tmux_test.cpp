// Runs frontend-demo in a real terminal (a detached tmux session) and
// checks what the terminal shows, which codes keys give, and that the
// terminal is left usable with the last screen still readable.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

#ifdef FRONTEND_DEMO_PATH
constexpr const char* kDemo = FRONTEND_DEMO_PATH;
#else
constexpr const char* kDemo = nullptr;
#endif

using vanto::test::HaveTmux;

// The demo in a 100x30 terminal; after it ends the shell reports its exit
// status and whether the terminal is back in canonical mode with echo, and
// then waits.
class DemoInTmux : public vanto::test::TmuxSession {
 public:
  explicit DemoInTmux(const std::string& tag) : TmuxSession("frontend-" + tag) {}
  void StartDemo(const std::string& demo_args) {
    Start(std::string("'") + kDemo + "' " + demo_args +
          "; echo DEMO-EXIT=$?; stty -a | tr ' ;' '\\n\\n' | grep -x "
          "-e icanon -e -icanon -e echo -e -echo | tr '\\n' ' '; echo MODES; exec sleep 600");
  }
  int DemoPid() { return ChildOfPane(); }
};

TEST(FrontendInTmux, DrawsTheScreenDecodesKeysAndLeavesTheTerminalSane) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_NE(kDemo, nullptr);
  DemoInTmux tmux("keys");
  tmux.StartDemo("");
  ASSERT_TRUE(tmux.WaitFor("Last key: ----")) << tmux.Screen();

  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("╔═ Glyphs 00-FF ═"), std::string::npos) << screen;
  EXPECT_NE(screen.find("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"), std::string::npos);
  EXPECT_NE(screen.find("░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"), std::string::npos);
  EXPECT_NE(screen.find("┌─ Keys ─"), std::string::npos);
  EXPECT_EQ(tmux.Query("#{alternate_on}"), "0");

  const std::pair<const char*, const char*> keys[] = {
      {"F5", "3F00"}, {"M-a", "1E00"}, {"C-Right", "7400"}, {"S-F1", "5400"},
      {"Escape", "011B"},  // alone: reported once the wait for more is over
      {"PPage", "4900"}, {"é", "0082"}, {"Enter", "1C0D"}};
  for (const auto& [key, code] : keys) {
    tmux.Keys(key);
    EXPECT_TRUE(tmux.WaitFor(std::string("Last key: ") + code)) << key << "\n" << tmux.Screen();
  }

  // A child gets the terminal in cooked mode, below what the program last
  // showed; afterwards the screen is back.
  tmux.Keys("M-s");
  ASSERT_TRUE(tmux.WaitFor("child sees icanon")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Glyphs 00-FF"), std::string::npos);
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Glyphs 00-FF")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("child sees"), std::string::npos);

  tmux.Keys("F10");
  ASSERT_TRUE(tmux.WaitFor("MODES")) << tmux.Screen();
  const std::string after = tmux.Screen();
  EXPECT_NE(after.find("DEMO-EXIT=0\nicanon echo MODES"), std::string::npos) << after;
  // The last screen stays, with the shell's output below it.
  EXPECT_NE(after.find("VANTO frontend demo"), std::string::npos) << after;
  EXPECT_NE(after.find("frontend-demo: bye"), std::string::npos) << after;
  EXPECT_LT(after.find("Type keys"), after.find("DEMO-EXIT"));
  EXPECT_EQ(tmux.Query("#{cursor_flag}"), "1");
}

TEST(FrontendInTmux, KilledBySignalTheTerminalIsRestored) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_NE(kDemo, nullptr);
  DemoInTmux tmux("signal");
  tmux.StartDemo("--mono");
  ASSERT_TRUE(tmux.WaitFor("Last key: ----")) << tmux.Screen();
  const int pid = tmux.DemoPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(tmux.WaitFor("MODES")) << tmux.Screen();
  const std::string after = tmux.Screen();
  EXPECT_NE(after.find("DEMO-EXIT=143\nicanon echo MODES"), std::string::npos) << after;
  EXPECT_NE(after.find("│ Last key: ----"), std::string::npos) << after;  // not written over
  EXPECT_EQ(tmux.Query("#{cursor_flag}"), "1");
}

// One cell of `tmux capture-pane -e`: its glyph and its 24-bit colours
// (none: the terminal's default).
struct PaneCell {
  std::string glyph;
  std::optional<std::array<int, 3>> fg, bg;
};

// The cells of captured lines, from their SGR sequences and UTF-8 text.
std::vector<std::vector<PaneCell>> PaneCells(const std::string& capture) {
  std::vector<std::vector<PaneCell>> rows;
  std::istringstream lines(capture);
  std::string line;
  std::optional<std::array<int, 3>> fg, bg;
  while (std::getline(lines, line)) {
    std::vector<PaneCell>& row = rows.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find('m', i);
        std::vector<int> p;
        std::istringstream params(line.substr(i + 2, end - i - 2));
        for (std::string n; std::getline(params, n, ';');) p.push_back(n.empty() ? 0 : std::stoi(n));
        for (std::size_t k = 0; k < p.size(); ++k) {
          if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
            (p[k] == 38 ? fg : bg) = std::array<int, 3>{p[k + 2], p[k + 3], p[k + 4]};
            k += 4;
          } else if (p[k] == 0 || p[k] == 39 || p[k] == 49) {
            if (p[k] != 49) fg.reset();
            if (p[k] != 39) bg.reset();
          }
        }
        i = end + 1;
        continue;
      }
      std::size_t n = 1;
      const auto lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xF0) n = 4; else if (lead >= 0xE0) n = 3; else if (lead >= 0xC0) n = 2;
      row.push_back({line.substr(i, n), fg, bg});
      i += n;
    }
  }
  return rows;
}

TEST(FrontendInTmux, APictureShowsInHalfBlocksInTheShapeOfItsScreen) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_NE(kDemo, nullptr);
  vanto::test::TmuxSession tmux("picture");
  tmux.Start(std::string("COLORTERM=truecolor '") + kDemo + "' --picture; exec sleep 600", 80, 25);
  ASSERT_TRUE(tmux.WaitFor("\u2580")) << tmux.Screen();
  std::vector<std::vector<PaneCell>> cells;
  ASSERT_TRUE(vanto::test::Eventually([&] {
    cells = PaneCells(tmux.ScreenWithAttributes());
    return cells.size() >= 25 && cells[24].size() >= 73 && cells[24][72].glyph == "\u2580";
  })) << tmux.Screen();

  // The 4:3 test card in 80 x 25 cells of two pixels each: 67 columns,
  // centred; each block of 80 x 100 pixels is 16 columns and 12 1/2 rows.
  using Rgb = std::array<int, 3>;
  const Rgb top[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  const Rgb bottom[4] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {128, 64, 0}};
  for (int block = 0; block < 4; ++block) {
    const int column = 6 + block * 67 / 4 + 8;
    SCOPED_TRACE(testing::Message() << "column " << column);
    const PaneCell& upper = cells[5][column];
    EXPECT_EQ(upper.glyph, "\u2580");
    EXPECT_EQ(upper.fg, top[block]);
    EXPECT_EQ(upper.bg, top[block]);
    // Row 12 is the last pixel rows of the upper block over the first of
    // the lower one.
    EXPECT_EQ(cells[12][column].fg, top[block]);
    EXPECT_EQ(cells[12][column].bg, bottom[block]);
    EXPECT_EQ(cells[20][column].fg, bottom[block]);
    EXPECT_EQ(cells[20][column].bg, bottom[block]);
  }
  // Nothing beside it.
  // Nothing beside it (the capture leaves out blanks at the end of a row).
  for (const int column : {0, 5, 73, 79}) {
    const PaneCell blank{" ", {}, {}};
    const PaneCell& cell = column < static_cast<int>(cells[10].size()) ? cells[10][column] : blank;
    EXPECT_EQ(cell.glyph, " ") << column;
    EXPECT_FALSE(cell.bg) << column;
  }
}

}  // namespace
