// The real vanto-hostsim program, talked to over TCP.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "hostsim_program.h"
#include "temp_folder.h"

namespace hostsim::test {
namespace {

TEST(ListenerTest, ServesACallerOverTcpFromLogOnToBye) {
  test::TempFolder data;
  Program host({"--port=0", "--once", "--user=tester", "--password=s3cret",
                "--data=" + data.path().string()},
               STDERR_FILENO);
  ASSERT_TRUE(host.started());
  const int port = host.Listening();
  ASSERT_NE(port, 0) << host.log();
  EXPECT_NE(host.log().find("the service's folder is " + data.path().string() + "\n"),
            std::string::npos)
      << host.log();

  TcpCaller caller(port);
  ASSERT_TRUE(caller.connected());
  ASSERT_TRUE(caller.LogOn("tester", "s3cret"));
  EXPECT_NE(caller.got().find("Welcome to the VANTO test service"), std::string::npos);
  caller.Say("B\r\n");
  ASSERT_TRUE(caller.ExpectEnd()) << "the host kept the line open";
  EXPECT_NE(caller.got().find("Thank you for calling"), std::string::npos) << caller.got();
  EXPECT_EQ(host.Wait(), 0) << "--once should end after the call";

  // Once it listens, every line of its log carries the local time.
  std::string log = host.log();
  ReadToEnd(host.out(), log);
  const std::string after = log.substr(log.find('\n', log.find("listening on")) + 1);
  auto stamped = [](const std::string& line) {
    const std::string shape = "vanto-hostsim: 0000-00-00 00:00:00 call 1";
    if (line.size() <= shape.size() || (line[shape.size()] != ' ' && line[shape.size()] != ':'))
      return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
      if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i])
        return false;
    return true;
  };
  int lines = 0;
  for (std::size_t at = 0, end; (end = after.find('\n', at)) != std::string::npos; at = end + 1) {
    EXPECT_TRUE(stamped(after.substr(at, end - at))) << after.substr(at, end - at);
    ++lines;
  }
  EXPECT_EQ(lines, 3) << after;  // the call, the log-on, the end
}

TEST(ListenerTest, HelpListsTheOptions) {
  Program help({"--help"}, STDOUT_FILENO);
  ASSERT_TRUE(help.started());
  std::string text;
  ReadToEnd(help.out(), text);
  EXPECT_NE(text.find("--password="), std::string::npos) << text;
  EXPECT_NE(text.find("--max-callers="), std::string::npos) << text;
  EXPECT_EQ(help.Wait(), 0);
}

// A caller who says nothing, and one who asks for page after page and reads
// none of it (his line is full and his session waits for him), hold up
// nobody: the others are served at once, and the one who did not read gets
// all he asked for once he reads.
TEST(ListenerTest, ServesEveryCallerAtOnceWhileOneIsSilentAndOneNeverReads) {
  Program host({"--port=0"}, STDERR_FILENO);
  const int port = host.Listening();
  ASSERT_NE(port, 0) << host.log();

  TcpCaller silent(port);
  ASSERT_TRUE(silent.connected());
  TcpCaller full(port, 4096);
  ASSERT_TRUE(full.connected());
  constexpr int kPages = 400;  // far more than the line holds
  std::string pages = "\rGUEST\rdemo\r";
  for (int i = 0; i < kPages; ++i) pages += "2\r\r";
  full.Say(pages);

  std::vector<std::unique_ptr<TcpCaller>> others;
  for (int i = 0; i < 3; ++i) {
    others.push_back(std::make_unique<TcpCaller>(port));
    ASSERT_TRUE(others.back()->LogOn()) << "caller " << i;
  }
  for (auto& c : others) {
    c->Say("1\r");
    ASSERT_TRUE(c->Expect("an empty line returns"));
    c->Say("still here\r");
    ASSERT_TRUE(c->Expect("You typed: still here"));
    c->Say("\rB\r");
    ASSERT_TRUE(c->ExpectEnd());
  }
  ASSERT_TRUE(silent.Expect("Press Enter to log on."));

  for (int i = 0; i <= kPages; ++i) ASSERT_TRUE(full.Expect("Enter choice !")) << "page " << i;
  full.Say("B\r");
  ASSERT_TRUE(full.ExpectEnd());
}

// Conference lines go to every other caller on the channel as they are
// said, one who reads nothing among them: what he cannot take is kept up
// to a limit and the rest dropped, and he is told so when he reads again.
TEST(ListenerTest, AConferenceLineReachesTheOthersWhileOneOfThemReadsNothing) {
  Program host({"--port=0"}, STDERR_FILENO);
  const int port = host.Listening();
  ASSERT_NE(port, 0) << host.log();
  TcpCaller deaf(port, 4096), talker(port), listener(port);
  for (TcpCaller* c : {&deaf, &talker, &listener}) {
    ASSERT_TRUE(c->LogOn());
    c->Say("6\r");
    ASSERT_TRUE(c->Expect("/exit leaves."));
  }
  ASSERT_TRUE(talker.Expect("*** GUEST (3) has joined channel 1"));
  constexpr int kLines = 3000;  // far more than the deaf caller's line holds
  const std::string padding(140, '.');
  for (int i = 0; i < kLines; ++i) {
    const std::string text = "line " + std::to_string(i) + padding;
    talker.Say(text + "\r");
    ASSERT_TRUE(talker.Expect("<you> " + text + "\r\n"));
    ASSERT_TRUE(listener.Expect("<GUEST (2)> " + text + "\r\n"));
  }
  ASSERT_TRUE(deaf.Expect("lines lost while your line was full)"));
  ASSERT_TRUE(deaf.Expect("<GUEST (2)> line " + std::to_string(kLines - 1) + padding));
}

TEST(ListenerTest, TheCallerOverTheLimitHearsTheLinesAreBusy) {
  Program host({"--port=0", "--max-callers=2"}, STDERR_FILENO);
  const int port = host.Listening();
  ASSERT_NE(port, 0) << host.log();
  TcpCaller first(port), second(port);
  ASSERT_TRUE(first.Expect("Press Enter to log on."));
  ASSERT_TRUE(second.Expect("Press Enter to log on."));

  TcpCaller third(port);
  ASSERT_TRUE(third.ExpectEnd()) << "the third caller was kept on";
  EXPECT_NE(third.got().find("all lines are busy"), std::string::npos) << third.got();
  EXPECT_EQ(third.got().find("log on"), std::string::npos) << third.got();

  // A line that is free again takes the next call.
  second.HangUp();
  ASSERT_TRUE(host.Logs("ended"));
  TcpCaller fourth(port);
  ASSERT_TRUE(fourth.LogOn());
  ASSERT_TRUE(first.LogOn());
}

// Many calls end at once when the service stops, while it waits for each.
TEST(ListenerTest, AStoppedServiceSaysSoToItsCallersAndEnds) {
  Program host({"--port=0"}, STDERR_FILENO);
  const int port = host.Listening();
  ASSERT_NE(port, 0) << host.log();
  std::vector<std::unique_ptr<TcpCaller>> callers;
  for (int i = 0; i < 16; ++i) {
    callers.push_back(std::make_unique<TcpCaller>(port));
    if (i % 2)
      ASSERT_TRUE(callers.back()->LogOn());
    else
      ASSERT_TRUE(callers.back()->Expect("Press Enter to log on."));
  }
  host.Signal(SIGTERM);
  for (auto& c : callers) {
    ASSERT_TRUE(c->ExpectEnd());
    EXPECT_NE(c->Rest().find("The service is closing."), std::string::npos) << c->Rest();
  }
  EXPECT_EQ(host.Wait(), 0);
}

}  // namespace
}  // namespace hostsim::test
