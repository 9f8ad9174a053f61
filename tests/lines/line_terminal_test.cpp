// Where a program on an exec: line finds the description of its terminal:
// beside the installed program, in the build tree, in the system's library,
// with the user's own TERMINFO_DIRS kept; a VT100 when there is none.
#include "host/lines/line_terminal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace host {
namespace {

namespace fs = std::filesystem;

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vanto-terminfo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* with : {"installed", "build", "system", "users"}) {
      fs::create_directories(root_ / with / "v");
      std::ofstream(root_ / with / "v" / "vanto") << "compiled";
    }
    fs::create_directories(root_ / "empty");
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string At(const char* name) const { return (root_ / name).string(); }

  fs::path root_;
};

TEST_F(Folders, OursComeFirstThenTheUsersThenTheSystems) {
  const struct {
    std::vector<std::string> ours, system;
    std::string users;
    LineTerminal expected;
  } cases[] = {
      {{At("installed"), At("build")}, {At("system")}, "",
       {"vanto", At("installed") + ":" + At("build") + ":"}},
      {{At("empty"), At("build")}, {}, At("users") + ":" + At("empty"),
       {"vanto", At("build") + ":" + At("users") + ":" + At("empty") + ":"}},
      // Only the system's library has it: nothing to point at.
      {{At("empty")}, {At("system")}, "", {"vanto", ""}},
      {{At("empty")}, {At("empty")}, At("users"), {"vanto", ""}},
      // Nowhere: the program is told of a terminal it can find.
      {{At("empty"), At("missing")}, {At("empty")}, "", {"vt100", ""}},
  };
  for (const auto& c : cases) {
    const LineTerminal got = FindLineTerminal(c.ours, c.system, c.users.c_str());
    EXPECT_EQ(got.term, c.expected.term) << c.users;
    EXPECT_EQ(got.terminfo_dirs, c.expected.terminfo_dirs) << c.users;
  }
}

}  // namespace
}  // namespace host
