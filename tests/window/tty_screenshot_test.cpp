// F12 in a terminal: the real vanto in a tmux terminal of 80x25 writes the
// machine's screen as a PNG, tells where on the terminal (over the
// screen's top row, for a while) and not on the machine's screen, and
// writes the last screen when it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/screenshot/png_file.h"
#include "screen_text.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using vanto::test::Eventually;
using vanto::test::ShellQuote;

TEST(TerminalScreenshot, F12WritesTheMachinesScreenAndTheNoticeStaysOffIt) {
  if (!vanto::test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::string pattern = (fs::temp_directory_path() / "vanto-tty-shot-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  vanto::test::TmuxSession tmux("tty-shot");
  tmux.Start("cd " + ShellQuote(dir.string()) + " && " + VANTO_EXE +
                 " --com1=modem --screenshots=shots --screenshot-at-exit=last.png; echo VANTO-EXIT=$?;"
                 " exec sleep 600",
             80, 25);
  fs::create_directory(dir / "shots");
  ASSERT_TRUE(tmux.WaitFor("[Home] for Menu")) << tmux.Screen();
  tmux.Keys("AT Enter");
  ASSERT_TRUE(tmux.WaitFor("OK")) << tmux.Screen();

  tmux.Keys("F12");
  const fs::path shot = dir / "shots" / "vanto-0001.png";
  ASSERT_TRUE(tmux.WaitFor("screenshot shots/vanto-0001.png")) << tmux.Screen();
  host::RgbImage image;
  std::string error;
  ASSERT_TRUE(Eventually([&] { return host::ReadPngFile(shot.string(), image, error); })) << error;
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  const vanto::test::ScreenText text(image);
  EXPECT_EQ(text.Row(0), "AT") << text.All();  // under the terminal's notice
  EXPECT_EQ(text.Row(1), "OK") << text.All();
  EXPECT_NE(text.Row(24).find("[Home] for Menu"), std::string::npos) << text.All();
  EXPECT_FALSE(text.Shows("screenshot")) << text.All();

  tmux.Keys("M-x");
  ASSERT_TRUE(tmux.WaitFor("VANTO-EXIT=0")) << tmux.Screen();
  ASSERT_TRUE(host::ReadPngFile((dir / "last.png").string(), image, error)) << error;
  EXPECT_TRUE(vanto::test::ScreenText(image).Shows("VANTO version")) << "the banner VANTO ends with";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
