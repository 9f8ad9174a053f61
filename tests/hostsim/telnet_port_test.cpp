// The real vanto-hostsim's telnet port, called by a scripted telnet client
// over TCP: the negotiation, a log-on that keeps the password off the
// screen, the conference's own way of typing, and a picture that arrives
// 8-bit clean in binary mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hostsim/telnet_codec.h"
#include "hostsim_program.h"

namespace hostsim::test {
namespace {

using namespace telnet;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

std::string Command(int verb, int option) { return Bytes({kIac, verb, option}); }

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TelnetPortTest, ATelnetClientLogsOnTalksAndGetsAPictureWhole) {
  Program host({"--port=0", "--telnet-port=0", "--picture-speed=1000000"}, STDERR_FILENO);
  const int raw_port = host.Listening();
  const int port = host.ListeningForTelnet();
  ASSERT_NE(raw_port, 0) << host.log();
  ASSERT_NE(port, 0) << host.log();
  ASSERT_NE(port, raw_port);

  TcpCaller c(port);
  ASSERT_TRUE(c.connected());
  // The host offers to echo and to do without go-aheads before anything.
  ASSERT_TRUE(c.Expect(Command(kWill, kOptEcho) + Command(kWill, kOptSuppressGoAhead)));
  EXPECT_EQ(c.got().find(Command(kWill, kOptEcho)), 0u) << "the offers come first";
  // A client agrees and offers what it has; those are refused, once.
  c.Say(Command(kDo, kOptEcho) + Command(kDo, kOptSuppressGoAhead) +
        Command(kWill, 24) + Command(kWill, 31));
  ASSERT_TRUE(c.Expect(Command(kDont, 24) + Command(kDont, 31)));
  if (c.got().find("Press Enter to log on.") == std::string::npos) {
    ASSERT_TRUE(c.Expect("Press Enter to log on."));
  }

  // Enter as CR NUL and as CR LF.
  c.Say(Bytes({'\r', 0}));
  ASSERT_TRUE(c.Expect("User ID: "));
  c.Say(Bytes({'g', 'u', 'e', 's', 't', '\r', 0}));
  ASSERT_TRUE(c.Expect("guest\r\nPassword: "));
  c.Say("demo\r\n");
  ASSERT_TRUE(c.Expect("Enter choice !"));
  EXPECT_EQ(c.got().find("demo"), std::string::npos) << "the password was shown";

  // In the conference the client edits its line itself; the host echoes
  // nothing of it, and takes its echo back after.
  c.Say("6\r\n");
  ASSERT_TRUE(c.Expect("/exit leaves.\r\n\r\n"));
  ASSERT_TRUE(c.Expect(Command(kWont, kOptEcho) + Command(kWont, kOptSuppressGoAhead)));
  c.Say(Command(kDont, kOptEcho) + Command(kDont, kOptSuppressGoAhead));
  c.Say("hello there\r\n");
  ASSERT_TRUE(c.Expect("<you> hello there\r\n"));
  EXPECT_EQ(c.got().find("hello there"), c.got().find("<you> hello there") + 6)
      << "the host echoed the line as it was typed";
  c.Say("/exit\r\n");
  ASSERT_TRUE(c.Expect("You have left the conference."));
  ASSERT_TRUE(c.Expect(Command(kWill, kOptEcho) + Command(kWill, kOptSuppressGoAhead)));
  c.Say(Command(kDo, kOptEcho) + Command(kDo, kOptSuppressGoAhead));

  // Binary both ways, then a picture as plain bytes: every 0xFF in it comes
  // doubled and nothing else is touched.
  c.Say(Command(kWill, kOptBinary) + Command(kDo, kOptBinary) + "8\r");
  ASSERT_TRUE(c.Expect(Command(kDo, kOptBinary) + Command(kWill, kOptBinary)));
  ASSERT_TRUE(c.Expect("  2  320X200.GIF "));
  ASSERT_TRUE(c.Expect("Enter choice !"));
  c.Say("2\r");
  const std::string picture =
      Slurp(std::filesystem::path(host.data_dir()) / "pictures" / "320X200.GIF");
  ASSERT_GT(picture.size(), 1000u);
  std::string wire = "\x1b[1g";
  for (char b : picture) wire += static_cast<std::uint8_t>(b) == kIac ? std::string(2, b) : std::string(1, b);
  ASSERT_NE(wire.size(), picture.size() + 4) << "a picture with no 0xFF shows nothing";
  ASSERT_TRUE(c.Expect(wire));
  c.Say("\r");
  ASSERT_TRUE(c.Expect("Enter choice !"));
  c.Say("M\rB\r");
  ASSERT_TRUE(c.ExpectEnd());
  EXPECT_TRUE(host.Logs(" by telnet ended after ")) << host.log();

  // The other port speaks no telnet.
  TcpCaller raw(raw_port);
  ASSERT_TRUE(raw.Expect("Press Enter to log on."));
  EXPECT_EQ(raw.got().find('\xff'), std::string::npos) << raw.got();
}

// A client that will not have the host echo (it echoes for itself) gets
// nothing of its typing back, from the byte after it says so.
TEST(TelnetPortTest, AClientThatEchoesForItselfGetsNoEcho) {
  Program host({"--port=0", "--telnet-port=0"}, STDERR_FILENO);
  const int port = host.ListeningForTelnet();
  ASSERT_NE(port, 0) << host.log();
  TcpCaller c(port);
  ASSERT_TRUE(c.Expect("Press Enter to log on."));
  c.Say(Command(kDo, kOptEcho) + Command(kDo, kOptSuppressGoAhead) + "\r\n");
  // The host waits for the user ID echoing, and is told otherwise.
  ASSERT_TRUE(c.Expect("User ID: "));
  c.Say(Command(kDont, kOptEcho) + "guest\r\n");
  ASSERT_TRUE(c.Expect(Command(kWont, kOptEcho)));
  ASSERT_TRUE(c.Expect("Password: "));
  c.Say("demo\r\n");
  ASSERT_TRUE(c.Expect("Enter choice !"));
  c.Say("1\r\nhello\r\n");
  ASSERT_TRUE(c.Expect("You typed: hello"));
  EXPECT_EQ(c.got().find("guest"), std::string::npos) << c.got();
  EXPECT_EQ(c.got().find("hello"), c.got().find("You typed: hello") + 11) << c.got();
}

}  // namespace
}  // namespace hostsim::test
