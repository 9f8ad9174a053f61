// Runs frontend-demo in a real terminal (a detached tmux session) and
// checks what the terminal shows, which codes keys give, and that the
// terminal is left usable with the last screen still readable.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

#ifdef FRONTEND_DEMO_PATH
constexpr const char* kDemo = FRONTEND_DEMO_PATH;
#else
constexpr const char* kDemo = nullptr;
#endif

std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A tmux server of our own (its own socket), so no user session is touched.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& tag)
      : tmux_("LC_ALL=C.UTF-8 tmux -u -f /dev/null -L vanto-frontend-" + tag + "-" +
              std::to_string(getpid())) {}
  ~TmuxSession() {
    Run(tmux_ + " kill-server");
    if (!socket_.empty()) unlink(socket_.c_str());  // tmux leaves the socket file
  }

  // Starts `demo_args` in a 100x30 terminal; after it ends the shell reports
  // its exit status and whether the terminal is back in canonical mode with
  // echo, and then waits.  The script passes through popen's shell first,
  // hence the escaped $.
  void Start(const std::string& demo_args) {
    const std::string script = std::string("'") + kDemo + "' " + demo_args +
                               "; echo DEMO-EXIT=\\$?; stty -a | tr ' ;' '\\n\\n' | grep -x "
                               "-e icanon -e -icanon -e echo -e -echo | tr '\\n' ' ';"
                               " echo MODES; exec sleep 600";
    Run(tmux_ + " new-session -d -s demo -x 100 -y 30 \"" + script + "\"");
    socket_ = Query("#{socket_path}");
  }

  std::string Screen() { return Run(tmux_ + " capture-pane -p -t demo"); }
  std::string Query(const std::string& format) {
    std::string s = Run(tmux_ + " display-message -p -t demo '" + format + "'");
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void Keys(const std::string& keys) { Run(tmux_ + " send-keys -t demo " + keys); }

  // Polls the screen until it contains `text`, for at most a few seconds.
  bool WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The process running in the pane under its shell.
  int DemoPid() {
    const std::string shell = Query("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
  }

 private:
  const std::string tmux_;
  std::string socket_;
};

TEST(FrontendInTmux, DrawsTheScreenDecodesKeysAndLeavesTheTerminalSane) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_NE(kDemo, nullptr);
  TmuxSession tmux("keys");
  tmux.Start("");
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
  TmuxSession tmux("signal");
  tmux.Start("--mono");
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

}  // namespace
