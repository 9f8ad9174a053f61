// The built tintor and brasko as a user starts them from a shell: what
// they leave in the terminal when they end, and what they do without one.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tmux_session.h"

namespace vanto::test {
namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  const char* exe;
};
const Program kPrograms[] = {{"tintor", TINTOR_EXE}, {"brasko", BRASKO_EXE}};

class PatchProgramInShell : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vanto-patch-shell-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// What a shell run on a terminal of the test's own showed, up to `end`.
// The terminal answers the device-attributes query as xterm does, a
// moment after it came, as a terminal on a slower line or a busy machine
// would.
std::string RunOnAnsweringTerminal(const std::string& command, const std::string& end) {
  int terminal = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  std::optional<std::chrono::steady_clock::time_point> asked;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (shown.find(end) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    if (asked && std::chrono::steady_clock::now() >= *asked + std::chrono::milliseconds(100)) {
      EXPECT_EQ(write(terminal, "\x1b[?1;2c", 8), 8);
      asked.reset();
    }
    pollfd p{terminal, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;
    const std::size_t from = shown.size() >= 2 ? shown.size() - 2 : 0;
    shown.append(buffer, static_cast<std::size_t>(n));
    if (shown.find("\x1b[c", from) != std::string::npos) asked = std::chrono::steady_clock::now();
  }
  close(terminal);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return shown;
}

TEST_F(PatchProgramInShell, TheTerminalsAnswerIsNotLeftForTheShell) {
  // A file without the patch mark: the program ends at once.  What it left
  // unread in the terminal is what the shell reads next (here cat, which
  // shows it: its reads end after a second without input).
  std::ofstream(dir_ / "PLAIN.EXE") << "no mark in here";
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string shown = RunOnAnsweringTerminal(
        "cd " + ShellQuote(dir_.string()) + " && " + p.exe +
            " PLAIN; stty raw -echo min 0 time 10; cat -v; stty sane; echo; echo ENDED",
        "ENDED");
    ASSERT_NE(shown.find("ENDED"), std::string::npos) << shown;
    EXPECT_NE(shown.find("PLAIN.EXE"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("^[[?1;2c"), std::string::npos) << shown;
  }
}

TEST_F(PatchProgramInShell, WithoutATerminalTheySaySoAndEndWithCode2) {
  // A program file they would edit, so that only keys could end them.
  fs::copy_file(VANTO_EXE, dir_ / "vanto");
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string command = "cd " + ShellQuote(dir_.string()) +
                                " && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 " + p.exe +
                                " VANTO </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find(std::string(p.name) + ": standard input is not a terminal"), std::string::npos)
        << out;
  }
}

}  // namespace
}  // namespace vanto::test
