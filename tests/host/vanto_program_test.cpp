// The vanto program as a user starts it: host options and their errors.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tmux_session.h"

namespace {

using vanto::test::ShellQuote;
using vanto::test::TmuxSession;

// The status stays -1 unless the command exits normally. The output holds stdout and stderr in one
// text, so a test can look for a message without caring which stream it came by.
struct Result {
  int status = -1;
  std::string output;
};

Result RunVanto(const std::string& args) {
  Result r;
  // The arguments go to the shell as they stand, so one string can carry several options. popen
  // reads stdout alone, hence the 2>&1; input from /dev/null gives a program that reads an end of
  // file instead of the test's own terminal.
  const std::string command = std::string(VANTO_EXE) + " " + args + " 2>&1 </dev/null";
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // The loop above has read to the end of the output first, so the command is not cut off while it
  // still writes. pclose gives a wait status, which holds an exit code only when WIFEXITED says
  // so.
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(VantoProgram, UnknownHostOptionIsNamedAndNothingStarts) {
  const Result r = RunVanto("--frobnicate=1 --display=none");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("unknown option '--frobnicate'"), std::string::npos) << r.output;
}

TEST(VantoProgram, ALineThatCannotBeOpenedIsReportedWithTheHostsReason) {
  // Port 1 on this machine refuses connections; COM1 then has no UART and
  // VANTO ends with its own message.
  const Result r = RunVanto("--display=none --com1=tcp:127.0.0.1:1");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("COM1 (tcp:127.0.0.1:1): "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("refused"), std::string::npos) << r.output;
  // After its "Error opening port" the host says why and what to do.
  EXPECT_NE(r.output.find("the program looked for COM1, which has no line: "
                          "--com1=tcp:127.0.0.1:1 could not be opened (Connection refused)"),
            std::string::npos)
      << r.output;
}

TEST(VantoProgram, APortWithoutALineIsNamedWithTheOptionThatGivesItOne) {
  // The exit code stays the program's own: 0 after "Error opening port".
  for (const char* args : {"", "/C2 --com1=modem"}) {
    SCOPED_TRACE(args);
    const Result r = RunVanto(std::string("--display=none ") + args);
    EXPECT_EQ(r.status, 0);
    // With no arguments the program looks for COM1 and the hint must name --com1. With /C2 it
    // looks for COM2, and the line given to COM1 does not help it.
    const std::string com = *args ? "COM2" : "COM1";
    const std::string option = *args ? "--com2" : "--com1";
    EXPECT_NE(r.output.find("the program looked for " + com + ", which has no line behind it; " +
                            "give it one with " + option + "=LINE, such as " + option + "=modem"),
              std::string::npos)
        << r.output;
    // COM1, which has its line, is not mentioned.
    if (*args) {
      EXPECT_EQ(r.output.find("looked for COM1"), std::string::npos) << r.output;
    }
  }
}

TEST(VantoProgram, HelpAndTheUsageTextPointToEachOther) {
  Result r = RunVanto("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("--com1=LINE"), std::string::npos);
  EXPECT_NE(r.output.find("vanto /? lists them"), std::string::npos) << r.output;
  for (const char* option : {"--video=CARD", "herculesplus", "--svga=CHIPSET", "everex"})
    EXPECT_NE(r.output.find(option), std::string::npos) << option;
  // The usage text comes from the program itself and --help from the host, so each is asked for in
  // a run of its own and must name the other.
  r = RunVanto("--display=none /?");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("vanto --help lists the host options"), std::string::npos) << r.output;
}

// A host on a free port of this machine that never accepts: whether
// anybody called shows as a connection waiting in its queue.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves the port at 0, which asks the system for a free one. getsockname
    // below reads back the port that was chosen, so it must come after bind.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Once listen has succeeded the system completes connections by itself, up to the queue's
    // length, so a caller shows even though accept is never called.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      ADD_FAILURE() << "no listening socket";
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(fd_); }
  std::string Line() const { return "--com1=tcp:127.0.0.1:" + std::to_string(port_); }
  bool Called() const {
    // A listening socket polls as readable while a connection waits in its queue. The timeout of 0
    // answers for this moment only, so ask after the program has ended.
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(VantoProgram, TheUsageTextCallsNobodyAndIsPrintedWholeIntoAPipe) {
  const Listener host;
  const Result r = RunVanto(host.Line() + " /? /C9");
  EXPECT_EQ(r.status, 0);
  // RunVanto returns once the command has ended, so a call made at any time during the run would
  // be waiting in the queue by now.
  EXPECT_FALSE(host.Called());
  EXPECT_EQ(r.output.find("calling"), std::string::npos) << r.output;
  for (const char* line : {"Syntax: VANTO {options...}", "  /O            Force offline view mode.",
                           "  /L<filename>  Name of alternate macros file",
                           "vanto --help lists the host options"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  // Lines of the screen, not the screen's blank cells.
  EXPECT_EQ(r.output.find("   \n"), std::string::npos) << r.output;
}

TEST(VantoProgram, TheOfflineViewerCallsNobody) {
  if (!vanto::test::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const char* option : {"/O", "/E"}) {
    SCOPED_TRACE(option);
    // Each option gets a listener of its own, so a call made under /O could not be taken for one
    // made under /E.
    const Listener host;
    TmuxSession tmux("no-line");
    // The shell prints the program's exit code on the screen, where WaitFor can find it. The sleep
    // then keeps the terminal's session alive, so the screen can still be read after the program
    // has gone.
    tmux.Start(std::string(VANTO_EXE) + " --display=tty " + host.Line() + " " + option +
                   "; echo VANTO-EXIT=$?; exec sleep 600",
               80, 25);
    ASSERT_TRUE(tmux.WaitFor("[AltS]=Slides", 30)) << tmux.Screen();
    tmux.Keys("M-x");
    ASSERT_TRUE(tmux.WaitFor("VANTO-EXIT=0", 30)) << tmux.Screen();
    EXPECT_FALSE(host.Called());
    EXPECT_EQ(tmux.Screen().find("calling"), std::string::npos) << tmux.Screen();
  }
}

TEST(VantoProgram, AnUnknownCardIsRefusedByName) {
  const Result r = RunVanto("--video=pgc --display=none");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("option '--video' does not know 'pgc'"), std::string::npos) << r.output;
}

TEST(VantoProgram, ATerminalThatHangsUpEndsTheProgram) {
  // The terminal goes away without a hang-up signal reaching the program
  // (another process group had the terminal then, a DOS shell's): it
  // leaves in order rather than waiting on the dead terminal for ever.
  int terminal = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  // The child gets the new terminal as its controlling terminal and its standard streams. The
  // parent keeps the other end in terminal, reads the screen output there and later hangs up by
  // closing it.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // An ignored signal stays ignored across execl. Without this line the hang-up signal could end
    // the program, and the test would not show that it notices the dead terminal by itself.
    signal(SIGHUP, SIG_IGN);
    setenv("TERM", "xterm-256color", 1);
    execl(VANTO_EXE, "vanto", "--display=tty", "--com1=exec:/bin/cat", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves without running the exit handlers or flushing
    // the buffers that the child copied from the test process.
    _exit(127);
  }
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reading goes on until the status line shows, which means the program is up and running. The
  // short poll below lets the loop check its 20 second limit even when nothing arrives.
  while (shown.find("for Menu") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{terminal, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_NE(shown.find("for Menu"), std::string::npos) << "the status line never came";
  // This is the hang-up: with its other end closed, the program's terminal is dead.
  close(terminal);

  int status = 0;
  bool ended = false;
  // 200 rounds of 50 ms make the 10 seconds named in the message below. With WNOHANG waitpid
  // returns 0 while the child runs and its pid once it has ended and been collected.
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    // A program that did not leave is killed and collected here, so that it does not outlive the
    // test. Its status then tells of a signal, and the WIFEXITED check fails as well.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(ended) << "still running 10 s after its terminal went away";
  EXPECT_TRUE(WIFEXITED(status));
}

}  // namespace
