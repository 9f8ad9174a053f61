// The terminal description programs on an exec: line are told of (vanto,
// compiled by the build) says exactly what the emulation does: every
// capability in it, expanded by the system's own terminfo library (tput),
// is sent by the host to a running VANTO and does what terminfo means by
// it, and the one key it names is what VANTO sends for that key.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "term_test_support.h"

namespace vanto::test {
namespace {

// What `command` writes on standard output, with the build's descriptions.
std::string WithDescriptions(const std::string& command) {
  std::string out;
  FILE* pipe = popen(("export TERMINFO_DIRS='" + std::string(VANTO_TERMINFO_DIR) + "'; " + command).c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string Cap(const std::string& name_and_params) { return WithDescriptions("tput -T vanto " + name_and_params); }

// The string capabilities of the description, by name.
std::set<std::string> StringCapabilities() {
  std::set<std::string> names;
  std::istringstream lines(WithDescriptions("infocmp -1 vanto"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '\t') continue;
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) names.insert(line.substr(1, eq - 1));
  }
  return names;
}

struct CapCase {
  const char* cap;      // with its parameters
  std::string before;   // what the host sent first
  std::vector<std::pair<int, std::string>> rows;
  int row, column;      // the cursor afterwards
  int attr = -1;        // the attribute of a character written after it
};

const std::string kRows4 = NumberedRows(4);
const std::string kAt2_3 = "\x1b[2;3H";

const CapCase kCases[] = {
    {"cup 4 9", "", {}, 5, 10},
    {"home", "abc\r\ndef", {{1, "abc"}}, 1, 1},
    {"clear", kRows4, {{1, ""}, {4, ""}}, 1, 1},
    {"ed", kRows4 + kAt2_3, {{1, "row01"}, {2, "ro"}, {3, ""}, {4, ""}}, 2, 3},
    {"el", kRows4 + kAt2_3, {{2, "ro"}, {3, "row03"}}, 2, 3},
    {"cuu1", kRows4, {}, 3, 6},
    {"cud1", kRows4 + kAt2_3, {}, 3, 3},
    {"cuf1", kAt2_3, {}, 2, 4},
    {"cub1", kAt2_3, {}, 2, 2},
    {"cuu 2", kRows4, {}, 2, 6},
    {"cud 2", kAt2_3, {}, 4, 3},
    {"cuf 5", kAt2_3, {}, 2, 8},
    {"cub 2", kAt2_3, {}, 2, 1},
    {"hpa 19", kAt2_3, {}, 2, 20},
    {"vpa 9", kAt2_3, {}, 10, 3},
    {"cr", kAt2_3, {}, 2, 1},
    {"nel", kAt2_3, {}, 3, 1},
    {"ind", NumberedRows(24), {{1, "row02"}, {23, "row24"}, {24, ""}}, 24, 6},
    {"bel", kAt2_3, {{2, ""}}, 2, 3},
    {"sc", "", {}, 1, 1},
    {"rc", kAt2_3 + "\x1b[s\r\n\r\nxyz", {{4, "xyz"}}, 2, 3},
    {"bold", "", {}, 1, 1, 0x0F},
    {"blink", "", {}, 1, 1, 0x87},
    {"rev", "", {}, 1, 1, 0x70},
    {"smso", "", {}, 1, 1, 0x70},
    {"invis", "\x1b[44m", {}, 1, 1, 0x11},
    {"rmso", "\x1b[7m", {}, 1, 1, 0x07},
    {"sgr0", "\x1b[1;5;44m", {}, 1, 1, 0x07},
    {"setaf 1", "", {}, 1, 1, 0x04},   // ANSI red is the PC's colour 4
    {"setab 4", "", {}, 1, 1, 0x17},   // ANSI blue is the PC's colour 1
    {"op", "\x1b[31;44m", {}, 1, 1, 0x07},
};

TEST(TerminalDescription, EveryCapabilityDoesWhatItSays) {
  std::set<std::string> tested{"kbs"};
  for (const CapCase& c : kCases) {
    const std::string cap = c.cap;
    tested.insert(cap.substr(0, cap.find(' ')));
    const std::string bytes = Cap(cap);
    ASSERT_FALSE(bytes.empty()) << cap << ": tput knows no such capability";
    VantoHarness h;
    h.Start();
    Receive(h, c.before + bytes);
    const std::string shown = h.ScreenDump();
    for (const auto& [row, text] : c.rows) EXPECT_EQ(h.RowText(row), text) << cap << ", row " << row << "\n" << shown;
    EXPECT_EQ(h.CursorRow(), c.row) << cap << "\n" << shown;
    EXPECT_EQ(h.CursorColumn(), c.column) << cap << "\n" << shown;
    // No part of it was printed: a sequence the emulation does not act on
    // shows as text, its ESC as a glyph.
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << cap << "\n" << shown;
    if (c.attr >= 0) {
      Receive(h, "x");
      EXPECT_EQ(h.AttrAt(c.row, c.column), c.attr) << cap;
    }
  }
  EXPECT_EQ(StringCapabilities(), tested) << "a capability of the description is not tested, or gone";
}

TEST(TerminalDescription, ItsKeyIsWhatVantoSends) {
  VantoHarness h;
  h.Start();
  h.Key(pc::key::kBackspace);
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), Cap("kbs"));
}

TEST(TerminalDescription, ItsSizeAndMarginsAreTheTerminalWindows) {
  EXPECT_EQ(Cap("cols"), "80\n");
  EXPECT_EQ(Cap("lines"), "24\n");
  // A character in the last column takes the cursor to the next row at
  // once (am without xenl).
  EXPECT_EQ(WithDescriptions("tput -T vanto am; echo $?; tput -T vanto xenl; echo $?"), "0\n1\n");
  VantoHarness h;
  h.Start();
  Receive(h, std::string(80, 'a'));
  EXPECT_EQ(h.CursorRow(), 2);
  EXPECT_EQ(h.CursorColumn(), 1);
}

}  // namespace
}  // namespace vanto::test
