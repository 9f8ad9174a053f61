// The vanto program as a user starts it: host options and their errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Result {
  int status = -1;
  std::string output;
};

Result RunVanto(const std::string& args) {
  Result r;
  const std::string command = std::string(VANTO_EXE) + " " + args + " 2>&1 </dev/null";
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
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
  r = RunVanto("--display=none /?");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("vanto --help lists the host options"), std::string::npos) << r.output;
}

TEST(VantoProgram, AnUnknownCardIsRefusedByName) {
  const Result r = RunVanto("--video=pgc --display=none");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("option '--video' does not know 'pgc'"), std::string::npos) << r.output;
}

}  // namespace
