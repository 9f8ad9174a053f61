// Runs frontend-demo in a real terminal (a detached tmux session) and
// checks what the terminal shows, which codes keys give, and that the
// terminal is left usable with the last screen still readable.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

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

}  // namespace
