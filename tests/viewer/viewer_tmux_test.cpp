// The built vanto started with /O in a real terminal, as a user would run
// it on a folder of pictures: the list, a picture in its own mode, back to
// the list, slides until Esc, and Alt-X back to the shell with the banner.
// What mode a picture got is read from F12's screenshot: the PNG's size.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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

// The pick list's help row: shown while the list is, never over a picture
// (F12's notice covers the top row, not this one).
constexpr const char* kListShown = "[AltS]=Slides";

// The bells the terminal has heard, one line each in a file that a tmux hook
// appends to.  The viewer beeps when a picture is drawn whole; until then it
// takes every key but Esc as nothing, so a key must wait for the bell.
class Bells {
 public:
  explicit Bells(fs::path file) : file_(std::move(file)) {}
  // The shell command that makes the pane's tmux server count its bells.
  std::string Hook() const {
    return "tmux set-hook -g alert-bell " + ShellQuote("run-shell " + ShellQuote("echo >> " + file_.string()));
  }
  int Count() const {
    std::ifstream in(file_);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) ++n;
    return n;
  }
  // Waits for the bell after those heard so far.
  bool Next(int seconds = 60) {
    const int want = ++heard_;
    const bool rang = Eventually([&] { return Count() >= want; }, seconds);
    last_ = std::chrono::steady_clock::now();
    return rang;
  }
  // vanto rings the terminal at most once in 200 ms and drops a bell that
  // comes sooner: before a key that may draw the next picture quickly, that
  // much time has passed since the last bell.
  void Gap() const { std::this_thread::sleep_until(last_ + std::chrono::milliseconds(250)); }

 private:
  fs::path file_;
  int heard_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

class ViewerInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "vanto-viewer-tmux-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "pics");
    fs::create_directories(dir_ / "shots");
    for (const char* name : {"640X350.GIF", "640X480.GIF", "WIZARD.RLE"})
      fs::copy_file(fs::path(HOSTSIM_PICTURE_DIR) / name, dir_ / "pics" / name);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // F12, then the size of the screenshot it wrote.
  std::pair<int, int> Screenshot(TmuxSession& tmux) {
    char name[32];
    std::snprintf(name, sizeof name, "vanto-%04d.png", ++shots_);
    tmux.Keys("F12");
    std::pair<int, int> size;
    Eventually([&] { return (size = PngSize(dir_ / "shots" / name)).first != 0; }, 30);
    return size;
  }

  fs::path dir_;
  int shots_ = 0;
};

TEST_F(ViewerInTerminal, ListPicturesSlidesAndBackToTheShell) {
  Bells bells(dir_ / "bells");
  TmuxSession tmux("viewer");
  tmux.Start(bells.Hook() + " && cd " + ShellQuote((dir_ / "pics").string()) + " && COLORTERM=truecolor " +
                 VANTO_EXE + " --display=tty --video=vga --screenshots=" + ShellQuote((dir_ / "shots").string()) +
                 " --screenshot-at-exit=" + ShellQuote((dir_ / "last.png").string()) +
                 " /O; echo VANTO-EXIT=$?; exec sleep 600",
             80, 25);
  ASSERT_TRUE(tmux.WaitFor(kListShown, 60)) << tmux.Screen();
  const std::string list = tmux.Screen();
  EXPECT_NE(list.find("VANTO GIF Viewer"), std::string::npos) << list;
  for (const char* name : {"640X350.GIF", "640X480.GIF", "WIZARD.RLE"})
    EXPECT_NE(list.find(name), std::string::npos) << name << "\n" << list;
  EXPECT_EQ(Screenshot(tmux), std::make_pair(720, 400)) << "the list is a text screen";

  // Each file in the mode its size asks for on a VGA without chipset; the
  // sizes differ, so each also shows that the marker moved where it should.
  // The list comes back with the first entry marked.
  const struct {
    const char* keys;
    int width, height;
  } pictures[] = {
      {"", 640, 350},
      {"Down", 640, 480},       // 16 colours at 640x480
      {"Down Down", 320, 200},  // the RLE picture's mode
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(std::to_string(p.width) + "x" + std::to_string(p.height));
    if (*p.keys) tmux.Keys(p.keys);
    bells.Gap();
    tmux.Keys("Enter");
    ASSERT_TRUE(bells.Next()) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find(kListShown), std::string::npos) << tmux.Screen();
    EXPECT_EQ(Screenshot(tmux), std::make_pair(p.width, p.height));
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor(kListShown, 30)) << tmux.Screen();
  }

  // Tag 640X350.GIF and WIZARD.RLE (Space tags and moves on): the slides
  // show them in the list's order and round again, each drawn (its bell)
  // then left for a pause, in which F12 takes it.  Esc in a pause ends them
  // at the list (an Esc while a GIF is drawn would end the viewer).
  tmux.Keys("Space Down Space");
  bells.Gap();
  tmux.Keys("M-s");
  for (const auto& size : {std::make_pair(640, 350), std::make_pair(320, 200), std::make_pair(640, 350)}) {
    ASSERT_TRUE(bells.Next()) << tmux.Screen();
    EXPECT_EQ(Screenshot(tmux), size);
  }
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor(kListShown, 30)) << tmux.Screen();

  tmux.Keys("M-x");
  ASSERT_TRUE(tmux.WaitFor("VANTO-EXIT=0", 30)) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Thank you for using VANTO"), std::string::npos) << tmux.Screen();
  EXPECT_EQ(PngSize(dir_ / "last.png"), std::make_pair(720, 400)) << "the text screen put back";
  EXPECT_EQ(bells.Count(), 6) << "a bell for each picture, no other";
}

}  // namespace
}  // namespace vanto::test
