#include "host/lines/exec_line.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "line_test_util.h"

namespace host {
namespace {

using testing::Bytes;
using testing::Drain;
using testing::PumpUntil;
using testing::WriteAll;

TEST(ExecLine, ProgramTalksOverARawTerminal) {
  ExecLine line("printf hello; cat", ExecLine::Terminal::kRaw);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  EXPECT_EQ(line.Describe(), "exec-raw:printf hello; cat");
  std::string got;
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return got.size() >= 5;
  }));
  EXPECT_EQ(got, "hello");
  EXPECT_TRUE(line.Inputs().dcd);

  // Raw mode: no echo by the terminal, no CR/LF translation, no control
  // characters acted on; cat sends back exactly what it got.
  const std::string sent = Bytes({'a', '\r', 'b', '\n', 0x03, 0x04, 0x7F, 0xFF, 0x00, 'z'});
  WriteAll(line, sent);
  got.clear();
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return got.size() >= sent.size();
  }));
  EXPECT_EQ(got, sent);
}

// As after a login on a serial line: the terminal type VANTO emulates,
// with its description where the program finds it, its size, tabs as
// blanks, echo, BS rubbing out, CR ending a line, LF going out as CR LF.
TEST(ExecLine, ALoginTerminal) {
  ExecLine line("echo \"$TERM\" \"$COLORTERM\"; stty size; tput clear; echo; printf 'a\\tb\\n'; "
                "read x; echo \"got:$x\"",
                ExecLine::Terminal::kLogin);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  EXPECT_EQ(line.Describe().substr(0, 5), "exec:");
  std::string got;
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return got.find("b\r\n") != std::string::npos;
  })) << got;
  EXPECT_EQ(got, "vanto \r\n24 80\r\n\x1b[H\x1b[J\r\na       b\r\n");
  WriteAll(line, "ab\bc\r");
  got.clear();
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return got.find("got:") != std::string::npos && got.back() == '\n';
  })) << got;
  EXPECT_EQ(got, "ab\b \bc\r\ngot:ac\r\n");
  std::vector<std::string> notices;
  ASSERT_TRUE(PumpUntil(line, [&] {
    line.TakeNotices(notices);
    return !notices.empty();
  }));
  EXPECT_EQ(notices.front(), line.Describe() + ": the program ended");
}

TEST(ExecLine, CarrierDropsWhenTheProgramEndsAndItsLastWordsStayReadable) {
  ExecLine line("printf 'bye\\r\\n'");
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  // The terminal's end (EIO) can be seen a moment before the program can be
  // reaped; both come, in either order.
  ASSERT_TRUE(PumpUntil(line, [&] { return !line.Inputs().dcd && !line.running(); }));
  std::string got;
  Drain(line, got);
  EXPECT_EQ(got, "bye\r\n");
}

// Whether `pid` still exists, zombie or not.
bool Exists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

TEST(ExecLine, DestroyingTheLineEndsAndReapsTheProgram) {
  // The second program ignores the hang-up and has to be killed.
  for (const char* command :
       {"printf ready; exec sleep 30", "trap '' HUP; printf ready; exec sleep 30"}) {
    SCOPED_TRACE(command);
    pid_t pid = -1;
    {
      ExecLine line(command);
      std::string error;
      ASSERT_TRUE(line.Open(error)) << error;
      pid = line.pid();
      ASSERT_GT(pid, 0);
      std::string got;
      ASSERT_TRUE(PumpUntil(line, [&] {
        Drain(line, got);
        return got == "ready";
      }));
      EXPECT_TRUE(Exists(pid));
    }
    EXPECT_FALSE(Exists(pid));
  }
}

}  // namespace
}  // namespace host
