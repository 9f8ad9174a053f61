// A whole call as a user makes it: the real vanto in a real terminal of
// 80x24 (one row short of the screen) with the modem on COM1, the real host
// simulator on a free port, and the phone book naming it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

using vanto::test::Eventually;
using vanto::test::HaveTmux;
using vanto::test::ShellQuote;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The port from the simulator's "listening on 127.0.0.1:PORT" line, or "".
std::string ListeningPort(const std::string& log) {
  const std::string prefix = "listening on 127.0.0.1:";
  const auto at = log.find(prefix);
  if (at == std::string::npos) return {};
  const auto start = at + prefix.size();
  auto end = start;
  while (end < log.size() && log[end] >= '0' && log[end] <= '9') ++end;
  return log.substr(start, end - start);
}

class SimulatorAndFolder {
 public:
  SimulatorAndFolder() {
    std::string pattern = (fs::temp_directory_path() / "vanto-call-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    fs::create_directory(dir_ / "library");
    std::ofstream(dir_ / "library" / "HELLO.TXT") << "hello\r\n";
    const std::string command = std::string(VANTO_HOSTSIM_EXE) + " --port=0 --library=" +
                                ShellQuote((dir_ / "library").string()) + " --data=" +
                                ShellQuote((dir_ / "service").string()) + " 2>" +
                                ShellQuote((dir_ / "hostsim.log").string()) + " & echo $! >" +
                                ShellQuote((dir_ / "hostsim.pid").string());
    if (std::system(command.c_str()) != 0) return;
    Eventually([&] {
      port_ = ListeningPort(Slurp(dir_ / "hostsim.log"));
      return !port_.empty();
    });
    std::ofstream(dir_ / "phonebook.txt") << "demo 127.0.0.1:" << port_ << "\n";
  }
  ~SimulatorAndFolder() {
    std::ifstream pid_file(dir_ / "hostsim.pid");
    int pid = 0;
    if (pid_file >> pid && pid > 0) kill(pid, SIGTERM);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }
  const std::string& port() const { return port_; }

 private:
  fs::path dir_;
  std::string port_;
};

TEST(CallInTmux, DialLogOnHangUpAndDialAgainIn80x24) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  SimulatorAndFolder sim;
  ASSERT_FALSE(sim.port().empty()) << "the host simulator did not start";
  vanto::test::TmuxSession tmux("call");
  tmux.Start("cd " + ShellQuote(sim.dir().string()) + " && " + VANTO_EXE +
                 " --com1=modem --phonebook=phonebook.txt; echo VANTO-EXIT=$?; sleep 60",
             80, 24);
  // The status line is on the bottom row of the short terminal, and the
  // host side says how much is hidden.
  ASSERT_TRUE(tmux.WaitFor("[Home] for Menu")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitFor("80x24 hides 1 row")) << tmux.Screen();

  tmux.Keys("'ATDS=demo' Enter");
  ASSERT_TRUE(tmux.WaitFor("CONNECT 9600")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitFor("Press Enter to log on.")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitFor("00:00:0")) << "the on-line timer runs\n" << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("User ID:")) << tmux.Screen();
  tmux.Keys("guest Enter");
  ASSERT_TRUE(tmux.WaitFor("Password:")) << tmux.Screen();
  tmux.Keys("demo Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter choice !")) << tmux.Screen();
  tmux.Keys("B Enter");
  ASSERT_TRUE(tmux.WaitFor("NO CARRIER")) << tmux.Screen();
  ASSERT_TRUE(Eventually([&] { return tmux.Screen().find("00:00:") == std::string::npos; }))
      << "the timer goes with the carrier\n" << tmux.Screen();

  tmux.Keys("M-z 'ATDL' Enter");
  ASSERT_TRUE(tmux.WaitFor("Press Enter to log on.")) << tmux.Screen();
  tmux.Keys("M-x");
  ASSERT_TRUE(tmux.WaitFor("VANTO-EXIT=0")) << tmux.Screen();
}

TEST(CallInTmux, TheExitBannerShowsWholeWhileTheHiddenRowNoticeIsStillUp) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  SimulatorAndFolder sim;
  ASSERT_FALSE(sim.dir().empty());
  vanto::test::TmuxSession tmux("banner");
  tmux.Start("cd " + ShellQuote(sim.dir().string()) + " && " + VANTO_EXE +
                 " --com1=modem; echo VANTO-EXIT=$?; sleep 60",
             80, 24);
  // The notice lasts some seconds over the top row; leaving at once ends
  // the program while it is still there.
  ASSERT_TRUE(tmux.WaitFor("80x24 hides 1 row")) << tmux.Screen();
  tmux.Keys("M-x");
  ASSERT_TRUE(tmux.WaitFor("VANTO-EXIT=0")) << tmux.Screen();
  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("VANTO version"), std::string::npos) << screen;
  // ... and the notice is told below the banner.
  EXPECT_LT(screen.find("VANTO version"), screen.find("hides 1 row")) << screen;
}

}  // namespace
