// The service's telnet port as its callers meet it: a real telnet client
// in a real terminal, and the real VANTO calling it over TCP.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hostsim_program.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace hostsim::test {
namespace {

namespace fs = std::filesystem;

using vanto::test::HaveTmux;
using vanto::test::ShellQuote;
using vanto::test::TmuxSession;

// The shell's `command -v` exits 0 when it finds the program, so a machine without a telnet client
// skips the test and does not fail it.
bool HaveTelnet() { return std::system("command -v telnet >/dev/null 2>&1") == 0; }

// Overlapping matches count too, since the search goes on one byte after each hit: "aa" is in
// "aaa" twice.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A file that cannot be opened reads as an empty string, so a download that never came shows up as
// a mismatch.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The checks read the screen as the terminal draws it, so an echo counts the same whether the
// client or the host made it.
TEST(TelnetInTmux, AClientLogsOnWithThePasswordHiddenUsesTheMenuAndTalks) {
  if (!HaveTmux() || !HaveTelnet()) GTEST_SKIP() << "tmux or telnet is not installed";
  // Port 0 lets the system pick free ports; the telnet one is then asked for, as the client needs
  // its number.
  Program host({"--port=0", "--telnet-port=0"}, STDERR_FILENO);
  const int port = host.ListeningForTelnet();
  ASSERT_NE(port, 0) << host.log();
  TmuxSession tmux("telnet");
  // The sleep keeps the terminal open after the client ends, so that its last screen can still be
  // read.
  tmux.Start("telnet 127.0.0.1 " + std::to_string(port) + "; echo TELNET-EXIT=$?; sleep 60", 80,
             24);
  ASSERT_TRUE(tmux.WaitFor("Press Enter to log on.")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("User ID:")) << tmux.Screen();
  // A wrong password first: the screen is not cleared before the next try.
  tmux.Keys("guest Enter");
  ASSERT_TRUE(tmux.WaitFor("Password:")) << tmux.Screen();
  tmux.Keys("wrong-one Enter");
  ASSERT_TRUE(tmux.WaitFor("Invalid user ID or password")) << tmux.Screen();
  std::string screen = tmux.Screen();
  EXPECT_EQ(screen.find("wrong-one"), std::string::npos) << "the password was shown\n" << screen;
  // The line end right after the name matters: echoed by both ends it would read "gguueesstt" and
  // not match.
  EXPECT_NE(screen.find("User ID: guest\n"), std::string::npos)
      << "the user ID shows once, as typed\n" << screen;
  tmux.Keys("guest Enter");
  ASSERT_TRUE(tmux.WaitFor("Password:")) << tmux.Screen();
  tmux.Keys("demo Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter choice !")) << tmux.Screen();

  tmux.Keys("1 Enter");
  ASSERT_TRUE(tmux.WaitFor("Type lines")) << tmux.Screen();
  // The inner quotes keep the words and their space in one argument; Enter stays outside them as a
  // key.
  tmux.Keys("'hello there' Enter");
  ASSERT_TRUE(tmux.WaitFor("You typed: hello there")) << tmux.Screen();
  screen = tmux.Screen();
  EXPECT_EQ(Count(screen, "hello there"), 2u) << "typed once, and the echo page's line\n" << screen;
  EXPECT_EQ(screen.find("hheelllloo"), std::string::npos) << screen;
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter choice !")) << tmux.Screen();

  // In the conference the client keeps the line while it is typed, with
  // its own rub-out, and sends it whole.
  tmux.Keys("6 Enter");
  ASSERT_TRUE(tmux.WaitFor("/exit leaves.")) << tmux.Screen();
  // Two rub-outs take "hi evx" back to "hi e", and "veryone" makes it "hi everyone".
  tmux.Keys("'hi evx' BSpace BSpace 'veryone' Enter");
  ASSERT_TRUE(tmux.WaitFor("<you> hi everyone")) << tmux.Screen();
  screen = tmux.Screen();
  EXPECT_EQ(Count(screen, "hi everyone"), 2u) << "typed once, and the line said\n" << screen;
  tmux.Keys("/exit Enter");
  ASSERT_TRUE(tmux.WaitFor("B  Bye")) << tmux.Screen();
  // The host echoes again.
  tmux.Keys("B Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter choice !B")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitFor("Connect time")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitFor("TELNET-EXIT=")) << tmux.Screen();
}

// VANTO's TCP line finds telnet on the port by itself: the log-on, and a
// B Plus download of a file that holds every byte value, CR NUL, CR LF and
// telnet's own commands among them, arrives whole.
TEST(TelnetInTmux, VantoLogsOnAndDownloadsAFileWhole) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempFolder dir;
  // The host serves one folder and VANTO runs in the other, so the download cannot land on its own
  // source.
  fs::create_directory(dir.path() / "library");
  fs::create_directory(dir.path() / "vanto");
  std::string noise;
  // 7919 is odd, so each run of 256 steps meets every byte value once; i / 256 shifts the next run
  // by one, so that neighbouring blocks differ. The largest product, 39999 * 7919, still fits an
  // int.
  for (int i = 0; i < 40000; ++i) noise.push_back(static_cast<char>((i * 7919 + i / 256) & 0xFF));
  // The length is given because the literal holds a NUL, where a plain C string would stop after
  // one byte. Sent undoubled, FF FF would arrive as one byte, and FF FA to FF F0 would be dropped
  // as a subnegotiation.
  noise += std::string("\r\0\r\n\xff\xff\xfb\x01\xff\xfa\x18\xff\xf0\r", 14);
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // host starts.
  std::ofstream(dir.path() / "library" / "NOISE.BIN", std::ios::binary) << noise;
  Program host({"--port=0", "--telnet-port=0", "--library=" + (dir.path() / "library").string()},
               STDERR_FILENO);
  const int port = host.ListeningForTelnet();
  ASSERT_NE(port, 0) << host.log();

  TmuxSession tmux("telnet-vanto");
  tmux.Start("cd " + ShellQuote((dir.path() / "vanto").string()) + " && " + VANTO_EXE +
                 " --com1=tcp:127.0.0.1:" + std::to_string(port) + "; echo VANTO-EXIT=$?; sleep 60",
             80, 25);
  ASSERT_TRUE(tmux.WaitFor("Press Enter to log on.")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("User ID:")) << tmux.Screen();
  tmux.Keys("guest Enter");
  ASSERT_TRUE(tmux.WaitFor("Password:")) << tmux.Screen();
  tmux.Keys("demo Enter");
  ASSERT_TRUE(tmux.WaitFor("Enter choice !")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("demo"), std::string::npos) << tmux.Screen();
  tmux.Keys("7 Enter");
  ASSERT_TRUE(tmux.WaitFor("NOISE.BIN")) << tmux.Screen();
  tmux.Keys("D Enter");
  ASSERT_TRUE(tmux.WaitFor("File to download:")) << tmux.Screen();
  tmux.Keys("noise.bin Enter");
  ASSERT_TRUE(tmux.WaitFor("*** Transfer Complete ***", 30)) << tmux.Screen();
  // Compared inside EXPECT_TRUE, a mismatch prints the short message and not 40,000 bytes of
  // noise.
  EXPECT_TRUE(Slurp(dir.path() / "vanto" / "NOISE.BIN") == noise) << "the file came changed";
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Download complete.")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("M  Main menu")) << tmux.Screen();
  tmux.Keys("M Enter");
  ASSERT_TRUE(tmux.WaitFor("B  Bye")) << tmux.Screen();
  tmux.Keys("B Enter");
  ASSERT_TRUE(tmux.WaitFor("Connect time")) << tmux.Screen();
  tmux.Keys("M-x");
  // The shell prints this only once VANTO has ended, and the 0 asks for a clean exit.
  ASSERT_TRUE(tmux.WaitFor("VANTO-EXIT=0")) << tmux.Screen();
  // The screen shows only that the transfer finished; the host's log also tells that it went by B
  // Plus.
  EXPECT_TRUE(host.Logs("call 1: download NOISE.BIN: complete; B Plus")) << host.log();
}

}  // namespace
}  // namespace hostsim::test
