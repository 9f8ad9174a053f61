// The DOS shell end to end: the real vanto in a real terminal (a detached
// tmux session) hands the terminal to the host's shell and takes it back,
// with what the host sent meanwhile shown afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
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

void WriteScript(const fs::path& path, const std::string& text) {
  std::ofstream(path) << "#!/bin/sh\n" << text;
  chmod(path.c_str(), 0755);
}

// A folder of its own and a terminal of its own; both go at the end.
class VantoInTmux : public vanto::test::TmuxSession {
 public:
  explicit VantoInTmux(const std::string& tag) : TmuxSession("shell-" + tag) {
    std::string pattern = (fs::temp_directory_path() / "vanto-shell-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~VantoInTmux() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  const fs::path& dir() const { return dir_; }

  // Runs vanto with COM1 on `host_script` (a program on a pty), the
  // environment settings `env` and the host options `options`; afterwards
  // the pane reports its exit code.
  void Start(const std::string& env, const std::string& host_script, const std::string& options = "") {
    WriteScript(dir_ / "host.sh", host_script);
    // Job control, as in the user's own shell: vanto leads its own group.
    WriteScript(dir_ / "run.sh", "set -m\ncd '" + dir_.string() + "'\n" + env + " '" + VANTO_EXE +
                                     "' --display=tty " + options + " '--com1=exec:" + (dir_ / "host.sh").string() +
                                     "'\necho VANTO-EXIT=$?\nexec sleep 600\n");
    TmuxSession::Start((dir_ / "run.sh").string());
  }
  bool Shows(const std::string& text) { return WaitFor(text, 20); }

 private:
  fs::path dir_;
};

constexpr const char* kStatusHint = "[Home] for Menu";

// The numbers of the lines "during-N" on the screen, top to bottom.
std::vector<int> DuringLines(const std::string& screen) {
  std::vector<int> numbers;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("during-");
    if (at != std::string::npos) numbers.push_back(std::atoi(line.c_str() + at + 7));
  }
  return numbers;
}

TEST(ShellInTerminal, AltARunsTheHostShellAndTheTerminalComesBackWithWhatArrived) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  VantoInTmux t("alt-a");
  const std::string up = (t.dir() / "up").string(), go = (t.dir() / "go").string(),
                    sent = (t.dir() / "sent").string();
  // The host speaks once the terminal is up, then again only while the
  // shell runs.
  t.Start("env -u COMSPEC SHELL=/bin/sh",
          "while [ ! -e '" + up + "' ]; do sleep 0.05; done\n"
          "printf 'host-ready\\r\\n'\n"
          "while [ ! -e '" + go + "' ]; do sleep 0.05; done\n"
          "i=1; while [ $i -le 60 ]; do printf 'during-%d\\r\\n' $i; i=$((i+1)); done\n"
          "touch '" + sent + "'\nexec sleep 600\n");
  ASSERT_TRUE(t.Shows(kStatusHint)) << t.Screen();
  std::ofstream(up).put('\n');
  ASSERT_TRUE(t.Shows("host-ready")) << t.Screen();

  t.Keys("M-a");
  ASSERT_TRUE(Eventually([&] { return t.Screen().find(kStatusHint) == std::string::npos; }))
      << t.Screen();
  // Keys may arrive before the shell's prompt, so the command's echo and its
  // output can share a line: the output is one only the shell can make.
  t.Keys("'echo shell-$((40+2))' Enter");
  ASSERT_TRUE(t.Shows("shell-42")) << t.Screen();

  std::ofstream(go).put('\n');
  ASSERT_TRUE(Eventually([&] { return fs::exists(sent); }));
  EXPECT_EQ(t.Screen().find("during-"), std::string::npos) << "host text reached the shell";

  t.Keys("exit Enter");
  ASSERT_TRUE(t.Shows(kStatusHint)) << t.Screen();
  ASSERT_TRUE(t.Shows("during-60")) << t.Screen();
  const std::string back = t.Screen();
  EXPECT_EQ(back.find("shell-ok"), std::string::npos) << back;
  const std::vector<int> during = DuringLines(back);
  ASSERT_GE(during.size(), 20u) << back;
  for (std::size_t i = 0; i < during.size(); ++i)
    EXPECT_EQ(during[i], 61 - static_cast<int>(during.size() - i)) << back;

  t.Keys("M-x");
  EXPECT_TRUE(t.Shows("VANTO-EXIT=0")) << t.Screen();
}

TEST(ShellInTerminal, TheMachinesOwnPromptRunsInTheSameTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  VantoInTmux t("machine");
  // Nothing of the host's environment reaches the machine's: SET lists
  // the machine's own variables, and one passed in by name.
  t.Start("env -u COMSPEC VANTO_HOST_OPTIONS=--comspec=machine VANTO_SECRET=hunter2 KTOPT=n "
          "VANTO_PASSED=passed-in",
          "printf 'host-ready\\r\\n'\nexec sleep 600\n", "--env=VANTO_PASSED");
  ASSERT_TRUE(t.Shows("host-ready")) << t.Screen();

  t.Keys("M-a");
  ASSERT_TRUE(t.Shows("DOS Shell - enter EXIT to return to VANTO")) << t.Screen();
  ASSERT_TRUE(t.Shows("C:\\>")) << t.Screen();
  t.Keys("'dir' Enter");
  ASSERT_TRUE(t.Shows(" Directory of C:\\")) << t.Screen();
  EXPECT_TRUE(t.Shows("HOST     SH")) << t.Screen();
  t.Keys("'set' Enter");
  ASSERT_TRUE(t.Shows("PROMPT=$P$G")) << t.Screen();
  {
    const std::string screen = t.Screen();
    for (const char* shown : {"COMSPEC=M:\\COMMAND.COM", "PATH=M:\\", "KTOPT=n", "VANTO_PASSED=passed-in"})
      EXPECT_NE(screen.find(shown), std::string::npos) << shown << "\n" << screen;
    for (const char* hidden : {"hunter2", "HOME=", "OLDPWD=", "TERM=", "/usr/bin"})
      EXPECT_EQ(screen.find(hidden), std::string::npos) << hidden << "\n" << screen;
  }
  t.Keys("'md made' Enter 'ver' Enter");
  ASSERT_TRUE(t.Shows("Machine DOS Version 5.00")) << t.Screen();
  // VER's line comes after MD has run: the folder is there by now.
  EXPECT_TRUE(Eventually([&] { return fs::is_directory(t.dir() / "made"); })) << t.Screen();

  t.Keys("'EXIT' Enter");
  ASSERT_TRUE(t.Shows(kStatusHint)) << t.Screen();
  EXPECT_TRUE(t.Shows("host-ready")) << t.Screen();
  EXPECT_EQ(t.Screen().find("C:\\>"), std::string::npos) << t.Screen();
  t.Keys("M-x");
  EXPECT_TRUE(t.Shows("VANTO-EXIT=0")) << t.Screen();
}

TEST(ShellInTerminal, AShellKilledOutrightLeavesVantoRunning) {
  if (!HaveTmux() || !fs::exists("/bin/bash")) GTEST_SKIP() << "tmux or bash is not installed";
  VantoInTmux t("killed");
  // bash with job control takes the terminal's foreground for itself; killed,
  // it cannot give it back.
  t.Start("env -u COMSPEC SHELL=/bin/bash HOME='" + t.dir().string() + "'",
          "printf 'host-ready\\r\\n'\nexec cat\n");
  ASSERT_TRUE(t.Shows("host-ready")) << t.Screen();

  t.Keys("M-a");
  ASSERT_TRUE(Eventually([&] { return t.Screen().find(kStatusHint) == std::string::npos; }))
      << t.Screen();
  t.Keys("'echo shell-$((40+2))' Enter");
  ASSERT_TRUE(t.Shows("shell-42")) << t.Screen();
  t.Keys("'kill -9 $$' Enter");

  // VANTO is back, reads its keys and still has its line.
  ASSERT_TRUE(t.Shows(kStatusHint)) << t.Screen();
  t.Keys("'still-here'");
  ASSERT_TRUE(t.Shows("still-here")) << t.Screen();
  EXPECT_EQ(t.Screen().find("VANTO-EXIT"), std::string::npos) << t.Screen();
  t.Keys("M-x");
  EXPECT_TRUE(t.Shows("VANTO-EXIT=0")) << t.Screen();
}

TEST(ShellInTerminal, CtrlCInTheChildDoesNotEndTheTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  VantoInTmux t("ctrl-c");
  // An interpreter without job control: Ctrl-C reaches its whole group.
  WriteScript(t.dir() / "slow.sh", "echo child-running\nexec sleep 60\n");
  t.Start("COMSPEC='" + (t.dir() / "slow.sh").string() + "'", "exec sleep 600\n");
  ASSERT_TRUE(t.Shows(kStatusHint)) << t.Screen();

  t.Keys("M-a");
  ASSERT_TRUE(t.Shows("child-running")) << t.Screen();
  t.Keys("C-c");
  ASSERT_TRUE(t.Shows(kStatusHint)) << t.Screen();
  EXPECT_EQ(t.Screen().find("VANTO-EXIT"), std::string::npos) << t.Screen();
  t.Keys("M-x");
  EXPECT_TRUE(t.Shows("VANTO-EXIT=0")) << t.Screen();
}

}  // namespace
