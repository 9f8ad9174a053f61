// Full-screen programs on an exec: line, as a user runs them: the real
// vanto in an 80x25 terminal (tmux), its COM1 a program on a pseudo-
// terminal that is told TERM=vanto.  Each program draws its screen with
// what the description offers, so nothing it sends is printed as text (the
// emulation shows a sequence it does not know, ESC as the glyph "←") and
// the screen is as the program meant it; keys typed reach it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using vanto::test::Eventually;
using vanto::test::HaveTmux;
using vanto::test::ShellQuote;

class ProgramOnTheLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "vanto-fullscreen-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    tmux_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static bool Have(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
  }

  // vanto with `command` on COM1, in a terminal of exactly its screen's
  // size, so that the terminal's rows are VANTO's; `env`: more of vanto's
  // environment.
  void Start(const std::string& command, const std::string& env = "") {
    tmux_ = std::make_unique<vanto::test::TmuxSession>("fullscreen");
    tmux_->Start("cd " + ShellQuote(dir_.string()) + " && TERM=xterm " + env + " " + VANTO_EXE +
                     " --display=tty " + ShellQuote("--com1=exec:" + command) + "; sleep 600",
                 80, 25);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::istringstream in(tmux_->Screen());
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      rows.push_back(line);
    }
    rows.resize(25);
    return rows;
  }
  // Waits until row `row` (1-based) starts with `text`.
  bool RowShows(int row, const std::string& text) {
    return Eventually([&] { return Rows()[static_cast<std::size_t>(row - 1)].rfind(text, 0) == 0; });
  }
  std::string Screen() { return tmux_->Screen(); }
  void Keys(const std::string& keys) { tmux_->Keys(keys); }

  fs::path dir_;
  std::unique_ptr<vanto::test::TmuxSession> tmux_;
};

constexpr const char* kEscGlyph = "←";

TEST_F(ProgramOnTheLine, LessPagesAFile) {
  if (!Have("less")) GTEST_SKIP() << "less is not installed (scripts/deps.sh test)";
  {
    std::ofstream file(dir_ / "sixty.txt");
    for (int i = 1; i <= 60; ++i) file << "line-" << (i < 10 ? "0" : "") << i << (i == 2 ? "\tafter-a-tab" : "") << "\n";
  }
  // -d: the terminal cannot scroll backwards (no line insertion, no
  // reverse index), which less would otherwise stop to say.
  Start("less -d sixty.txt");
  ASSERT_TRUE(RowShows(1, "line-01")) << Screen();
  ASSERT_TRUE(RowShows(24, "sixty.txt")) << Screen();
  std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[1], "line-02 after-a-tab");
  for (int i = 1; i <= 23; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i - 1)].substr(0, 7), "line-" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  EXPECT_EQ(Screen().find(kEscGlyph), std::string::npos) << Screen();

  Keys("Space");
  ASSERT_TRUE(RowShows(1, "line-24")) << Screen();
  EXPECT_TRUE(RowShows(23, "line-46")) << Screen();
  EXPECT_TRUE(RowShows(24, ":")) << Screen();
  Keys("b");
  ASSERT_TRUE(RowShows(1, "line-01")) << Screen();
  EXPECT_TRUE(RowShows(23, "line-23")) << Screen();
  EXPECT_EQ(Screen().find(kEscGlyph), std::string::npos) << Screen();
}

TEST_F(ProgramOnTheLine, ViEditsAFile) {
  if (!Have("vi")) GTEST_SKIP() << "vi is not installed (scripts/deps.sh test)";
  std::ofstream(dir_ / "notes.txt") << "first line\n\tindented\nthird line\n";
  Start("vi notes.txt");
  ASSERT_TRUE(RowShows(1, "first line")) << Screen();
  ASSERT_TRUE(RowShows(24, "\"notes.txt\"")) << Screen();
  std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[1], "        indented");
  EXPECT_EQ(rows[2], "third line");
  for (std::size_t i = 3; i < 23; ++i) EXPECT_EQ(rows[i], "~") << i + 1;
  EXPECT_EQ(Screen().find(kEscGlyph), std::string::npos) << Screen();

  // An edit in the middle, a line deleted, then the file written (with
  // ex commands: an Esc and the key after it may come too close together
  // for vi to tell them from a key's sequence).
  Keys("':2s/$/ and more/' Enter");
  ASSERT_TRUE(RowShows(2, "        indented and more")) << Screen();
  Keys("':3d' Enter");
  ASSERT_TRUE(RowShows(3, "~")) << Screen();
  EXPECT_EQ(Screen().find(kEscGlyph), std::string::npos) << Screen();
  Keys("':wq' Enter");
  EXPECT_TRUE(Eventually([&] {
    std::ifstream in(dir_ / "notes.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str() == "first line\n\tindented and more\n";
  })) << Screen();
}

TEST_F(ProgramOnTheLine, TopShowsItsTable) {
  if (!Have("top")) GTEST_SKIP() << "top is not installed (scripts/deps.sh test)";
  Start("top -d 0.5");
  ASSERT_TRUE(RowShows(1, "top - ")) << Screen();
  ASSERT_TRUE(RowShows(2, "Tasks:")) << Screen();
  ASSERT_TRUE(Eventually([&] {
    const std::vector<std::string> rows = Rows();
    for (std::size_t i = 2; i < 10; ++i)
      if (rows[i].find("PID USER") != std::string::npos) return true;
    return false;
  })) << Screen();
  // A few refreshes later, still clean.
  const std::string first = Rows()[0];
  ASSERT_TRUE(Eventually([&] { return Rows()[0] != first; })) << Screen();
  EXPECT_EQ(Screen().find(kEscGlyph), std::string::npos) << Screen();
  EXPECT_TRUE(RowShows(25, " 9600")) << Screen();  // VANTO's status line under it
  Keys("q");
}

TEST_F(ProgramOnTheLine, ProgramsAreToldOfACharacterSetTheTerminalShows) {
  // The terminal shows seven bits (or code page 437), not UTF-8.  A program
  // told of UTF-8 writes its own hyphens, quotes and names in it, and its
  // bytes come out as other letters, some as the line's control codes
  // (0x85 as ENQ, which the terminal answers into the program's input,
  // 0x90 as DLE, which takes the byte after it).  Told of ASCII it writes
  // what it cannot show in ASCII its own way; the rest of the user's
  // locale is kept.
  std::ofstream(dir_ / "\xC3\x85ngstr\xC3\xB6m.txt");
  Start("locale charmap; echo lang=$LANG; ls -N -q; sleep 600", "LC_ALL=C.UTF-8 LANG=C");
  ASSERT_TRUE(RowShows(1, "ANSI_X3.4-1968")) << Screen();
  EXPECT_TRUE(RowShows(2, "lang=C.UTF-8")) << Screen();
  EXPECT_TRUE(RowShows(3, "??ngstr??m.txt")) << Screen();
}

}  // namespace
