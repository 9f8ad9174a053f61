// Pasting into VANTO in a real terminal (tmux, which marks a paste with
// the bracketed-paste sequences when the program asks for them): the text
// is typed as keys, line ends as Enter, at a typist's pace, so that more
// than the keyboard buffer holds arrives whole, at the machine's prompt and
// on a paced serial line alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using vanto::test::Eventually;
using vanto::test::ShellQuote;

class PasteInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vanto::test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "vanto-paste-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    tmux_ = std::make_unique<vanto::test::TmuxSession>("paste");
  }
  void TearDown() override {
    tmux_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Start(const std::string& options) {
    tmux_->Start("cd " + ShellQuote(dir_.string()) + " && TERM=xterm " + VANTO_EXE + " --display=tty " + options +
                     "; sleep 600",
                 80, 25);
    ASSERT_TRUE(tmux_->WaitFor("[Home] for Menu", 30)) << tmux_->Screen();
  }
  // Pastes `text` into the terminal, as a user's paste does.
  void Paste(const std::string& text) {
    const fs::path file = dir_ / "clipboard.txt";
    std::ofstream(file, std::ios::binary) << text;
    tmux_->Run("load-buffer " + ShellQuote(file.string()));
    tmux_->Run("paste-buffer -p -t main");
  }

  fs::path dir_;
  std::unique_ptr<vanto::test::TmuxSession> tmux_;
};

TEST_F(PasteInTerminal, AtTheMachinesPromptLinesRunAsCommands) {
  Start("--comspec=machine --com1=exec:cat");
  tmux_->Keys("M-a");
  ASSERT_TRUE(tmux_->WaitFor("C:\\>")) << tmux_->Screen();
  // Longer than the keyboard buffer's fifteen keys, with a character of
  // the code page (e acute, 82h) and the lines' ends.
  Paste("echo first-pasted-line-abcdefghijklmnopqrstuvwxyz\necho caf\xc3\xa9-second\n");
  ASSERT_TRUE(tmux_->WaitFor("caf\xc3\xa9-second\n")) << tmux_->Screen();
  EXPECT_NE(tmux_->Screen().find("\nfirst-pasted-line-abcdefghijklmnopqrstuvwxyz\n"), std::string::npos)
      << tmux_->Screen();
}

TEST_F(PasteInTerminal, NothingIsLostOnAPacedLine) {
  // 1200 bits a second, and the line paced to it: the program on it echoes
  // each line it is typed (as a login terminal does) and cat sends it back.
  Start("--pace --com1=exec:cat /B1200");
  std::string text;
  for (int i = 1; i <= 6; ++i) text += "pasted line " + std::to_string(i) + ": the quick brown fox jumps\n";
  Paste(text);
  ASSERT_TRUE(Eventually([&] {
    const std::string s = tmux_->Screen();
    return s.find("pasted line 6: the quick brown fox jumps\npasted line 6: the quick brown fox jumps") !=
           std::string::npos;
  }, 40)) << tmux_->Screen();
  const std::string screen = tmux_->Screen();
  for (int i = 1; i <= 6; ++i) {
    const std::string line = "pasted line " + std::to_string(i) + ": the quick brown fox jumps\n";
    EXPECT_NE(screen.find(line + line), std::string::npos) << line << screen;
  }
}

}  // namespace
