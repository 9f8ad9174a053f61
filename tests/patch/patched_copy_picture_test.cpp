// A copy of the built vanto patched by the built brasko, run as a program:
// in a real terminal, /O on a folder holding one 800x600 picture, on a VGA
// with the Tseng Labs chipset.  The mode the picture gets, read from F12's
// screenshot, is what brasko's answers allow; an unpatched copy run the
// same way stays at standard VGA's 640x480.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "tmux_session.h"

namespace vanto::test {
namespace {

namespace fs = std::filesystem;

// Width and height from a PNG's IHDR chunk (bytes 16 to 23, big-endian);
// {0, 0} while the file is missing, short or not a PNG.
std::pair<int, int> PngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[24] = {};
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return {0, 0};
  if (b[1] != 'P' || b[2] != 'N' || b[3] != 'G' || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR")
    return {0, 0};
  auto be32 = [&](int at) {
    return static_cast<int>(std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
                            std::uint32_t{b[at + 2]} << 8 | b[at + 3]);
  };
  return {be32(16), be32(20)};
}

constexpr const char* kListShown = "[AltS]=Slides";

// How many bells the terminal has heard: a tmux hook appends a line to a
// file for each.  The viewer beeps when a picture is drawn whole, and takes
// keys before that as nothing.
int Bells(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) ++n;
  return n;
}

class PatchedCopyShowsAPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "vanto-patched-picture-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The copy sits beside the picture folder, so the list holds the picture only.
    fs::create_directories(dir_ / "pics");
    fs::create_directories(dir_ / "shots");
    fs::copy_file(VANTO_EXE, dir_ / "vanto");
    fs::copy_file(fs::path(HOSTSIM_PICTURE_DIR) / "800X600.GIF", dir_ / "pics" / "800X600.GIF");
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // Brasko on the copy: chipset 1 (Tseng Labs), then `size` from its list.
  void Patch(char size) {
    TmuxSession tmux("brasko-picture");
    tmux.Start("cd " + ShellQuote(dir_.string()) + " && " + BRASKO_EXE + " vanto; echo BRASKO-ENDED=$?; exec sleep 600",
               80, 25);
    ASSERT_TRUE(tmux.WaitFor("Chipset number to support", 60)) << tmux.Screen();
    tmux.Keys("1");
    ASSERT_TRUE(tmux.WaitFor("Max 256-color mode size number", 30)) << tmux.Screen();
    tmux.Keys(std::string(1, size));
    ASSERT_TRUE(tmux.WaitFor("BRASKO-ENDED=0", 30)) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("VANTO.EXE Updated"), std::string::npos) << tmux.Screen();
  }

  // The copy with /O on the picture folder: Enter shows the picture, F12
  // takes it once drawn, Enter and Alt-X end the program.  The
  // screenshot's size.
  std::pair<int, int> ShowPicture() {
    const fs::path bells = dir_ / "bells";
    TmuxSession tmux("copy-picture");
    tmux.Start("tmux set-hook -g alert-bell " + ShellQuote("run-shell " + ShellQuote("echo >> " + bells.string())) +
                   " && cd " + ShellQuote((dir_ / "pics").string()) +
                   " && COLORTERM=truecolor ../vanto --display=tty --video=vga --svga=tseng --screenshots=" +
                   ShellQuote((dir_ / "shots").string()) + " /O; echo VANTO-EXIT=$?; exec sleep 600",
               80, 25);
    std::pair<int, int> size;
    [&] {
      ASSERT_TRUE(tmux.WaitFor(kListShown, 60)) << tmux.Screen();
      ASSERT_NE(tmux.Screen().find("800X600.GIF"), std::string::npos) << tmux.Screen();
      tmux.Keys("Enter");
      ASSERT_TRUE(Eventually([&] { return Bells(bells) == 1; }, 60)) << tmux.Screen();
      tmux.Keys("F12");
      Eventually([&] { return (size = PngSize(dir_ / "shots" / "vanto-0001.png")).first != 0; }, 30);
      tmux.Keys("Enter");
      ASSERT_TRUE(tmux.WaitFor(kListShown, 30)) << tmux.Screen();
      tmux.Keys("M-x");
      ASSERT_TRUE(tmux.WaitFor("VANTO-EXIT=0", 30)) << tmux.Screen();
    }();
    return size;
  }

  fs::path dir_;
};

TEST_F(PatchedCopyShowsAPicture, TsengUpTo800x600ShowsItWhole) {
  ASSERT_NO_FATAL_FAILURE(Patch('1'));
  EXPECT_EQ(ShowPicture(), std::make_pair(800, 600));
}

TEST_F(PatchedCopyShowsAPicture, UnpatchedCopyStaysAtStandardVga) {
  EXPECT_EQ(ShowPicture(), std::make_pair(640, 480));
}

}  // namespace
}  // namespace vanto::test
