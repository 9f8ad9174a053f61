// Lines told to a caller that go straight out on his real TCP line from the
// teller's thread: as his line encodes them, without waking his session,
// and back to the queue, in order, when his line takes no more.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/call.h"
#include "hostsim/service.h"
#include "hostsim/tcp_host_io.h"
#include "hostsim/telnet_codec.h"
#include "hostsim/telnet_host_io.h"
#include "hostsim_program.h"

namespace hostsim::test {
namespace {

using namespace std::literals;

// A connected pair of TCP sockets on this machine, the service's end and
// the caller's; with `buffer`, both keep little, so that a caller who reads
// nothing fills his line soon.
struct TcpPair {
  explicit TcpPair(int buffer = 0) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      close(listener);
      return;
    }
    caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (buffer > 0) setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    if (connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
      service = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (buffer > 0) setsockopt(service, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    close(listener);
  }
  ~TcpPair() {
    if (caller >= 0) close(caller);
  }
  int service = -1;  // the TcpHostIo's, which closes it
  int caller = -1;
};

// The session's line, counting how often the rest of the service woke it.
class Counted final : public HostIo {
 public:
  explicit Counted(HostIo& line) : line_(line) {}
  int ReadByte(int timeout_ms) override { return line_.ReadByte(timeout_ms); }
  int ReadByteOrNotice(int timeout_ms) override { return line_.ReadByteOrNotice(timeout_ms); }
  void Notify() override {
    ++wakes;
    line_.Notify();
  }
  void Write(std::string_view bytes) override { line_.Write(bytes); }
  bool TryWrite(std::string_view bytes) override { return line_.TryWrite(bytes); }
  void Sleep(int ms) override { line_.Sleep(ms); }
  std::uint64_t NowMs() override { return line_.NowMs(); }
  bool Connected() override { return line_.Connected(); }
  void Hangup() override { line_.Hangup(); }
  std::atomic<int> wakes{0};

 private:
  HostIo& line_;
};

// One caller on the service whose session waits in the conference: his
// told lines may go straight through.
struct Listening {
  explicit Listening(HostIo& line) : caller(service.Admit("a test line")), counted(line) {
    caller->Attach(&counted);
    caller->LetToldLinesThrough(true);
  }
  ~Listening() {
    caller->LetToldLinesThrough(false);
    caller->Attach(nullptr);
  }
  // What the conference does when woken: shows what waited, on the line.
  void ShowWaiting() {
    caller->LetToldLinesThrough(false);
    std::string shown;
    for (const std::string& n : caller->TakeNotices()) shown += n + "\r\n";
    counted.Write(shown);
  }
  Service service;
  std::unique_ptr<Caller> caller;
  Counted counted;
};

std::string Bytes(std::string_view text) { return std::string(text); }

struct Encoding {
  const char* name;
  bool telnet;
  std::string first_from_caller;  // read by the session before the line is told
  std::string wire;               // what "a\xff b\r c" is on the wire
};

void PrintTo(const Encoding& e, std::ostream* os) { *os << e.name; }

class ToldLineEncoding : public ::testing::TestWithParam<Encoding> {};

TEST_P(ToldLineEncoding, GoesStraightOutAsTheLineSpeaksWithoutWakingTheSession) {
  const Encoding& e = GetParam();
  TcpPair pair;
  ASSERT_GE(pair.service, 0);
  TcpHostIo tcp(pair.service);
  std::unique_ptr<TelnetHostIo> telnet;
  // What the caller gets before the told line: a telnet line's offers, and
  // its answers to what he sent.
  std::string expected;
  if (e.telnet) {
    telnet = std::make_unique<TelnetHostIo>(tcp);
    TelnetCodec codec;
    std::string data;
    codec.Begin(expected);
    for (char c : e.first_from_caller) codec.Receive(static_cast<std::uint8_t>(c), data, expected);
  }
  HostIo& line = telnet ? static_cast<HostIo&>(*telnet) : tcp;
  Listening on(line);
  if (!e.first_from_caller.empty()) {
    ASSERT_EQ(send(pair.caller, e.first_from_caller.data(), e.first_from_caller.size(), 0),
              static_cast<ssize_t>(e.first_from_caller.size()));
    ASSERT_EQ(line.ReadByte(20000), 'x');
  }

  on.caller->Tell("a\xff b\r c");
  expected += e.wire;
  std::string got;
  ASSERT_TRUE(ReadUntil(pair.caller, got, " c\r\n")) << got;
  EXPECT_EQ(got, expected);
  EXPECT_EQ(on.counted.wakes, 0) << "the session slept on";
  EXPECT_EQ(line.ReadByteOrNotice(0), kTimeout);
  EXPECT_TRUE(on.caller->TakeNotices().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ToldLineEncoding,
    ::testing::Values(
        Encoding{"Raw", false, "", Bytes("a\xff b\r c\r\n")},
        Encoding{"Telnet", true, "", Bytes("a\xff\xff b\r\0 c\r\n"sv)},
        // The caller asked for binary: his CR goes alone.
        Encoding{"TelnetBinary", true,
                 Bytes("\xff\xfd\x00x"sv), Bytes("a\xff\xff b\r c\r\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// A caller who reads nothing: his line takes lines until it is full, then
// they wait (and wake his session), and past what a call keeps the oldest
// waiting go.  When he reads again he gets every line that went out whole,
// in order, then how many were lost, then the rest.
TEST(ToldLinesTest, AFullLineSendsTheRestToTheQueueInOrderAndCountsWhatWasLost) {
  TcpPair pair(4096);
  ASSERT_GE(pair.service, 0);
  TcpHostIo tcp(pair.service);
  Listening on(tcp);
  // Every line as long as the others, so that where the notice stands
  // tells how many went before it.
  auto text = [](int i) {
    const std::string n = std::to_string(i);
    return "line " + std::string(6 - n.size(), '0') + n + std::string(100, '.') + "\r\n";
  };

  int first_waiting = -1;
  for (int i = 0; i < 100000 && first_waiting < 0; ++i) {
    on.caller->Tell(text(i).substr(0, text(i).size() - 2));
    if (on.counted.wakes > 0) first_waiting = i;
  }
  ASSERT_GT(first_waiting, 0) << "the line never filled";
  // Far more than a call keeps, whatever the line takes meanwhile.
  const int last = first_waiting + 4 * static_cast<int>(Caller::kMaxNotices);
  for (int i = first_waiting + 1; i <= last; ++i)
    on.caller->Tell(text(i).substr(0, text(i).size() - 2));

  std::string got;
  std::thread reader([&] { ReadUntil(pair.caller, got, text(last)); });
  on.ShowWaiting();
  reader.join();

  const std::string lost = " lines lost while your line was full)\r\n";
  const std::size_t notice_end = got.find(lost);
  ASSERT_NE(notice_end, std::string::npos) << got;
  const std::size_t notice = got.rfind('(', notice_end);
  ASSERT_NE(notice, std::string::npos);
  ASSERT_EQ(notice % text(0).size(), 0u) << "a line went out in part";
  const int went = static_cast<int>(notice / text(0).size());
  const int lost_count = std::stoi(got.substr(notice + 1));
  EXPECT_GE(went, first_waiting);
  std::string expected;
  for (int i = 0; i < went; ++i) expected += text(i);
  expected += "(" + std::to_string(lost_count) + lost;
  for (int i = went + lost_count; i <= last; ++i) expected += text(i);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(last - (went + lost_count) + 1, static_cast<int>(Caller::kMaxNotices))
      << "a call keeps that many lines for its caller";
}

// Lines told while the session writes a page of its own wait for it; once
// told lines may go straight out again, they go before the next, all at
// once: more than a small line takes, so that it takes a part of them, and
// the rest still arrives whole and before anything else.
TEST(ToldLinesTest, LinesThatWaitedGoOutBeforeTheNextAndWholeOnASmallLine) {
  TcpPair pair(4096);
  ASSERT_GE(pair.service, 0);
  TcpHostIo tcp(pair.service);
  Listening on(tcp);
  auto text = [](int i) { return "line " + std::to_string(i) + std::string(100, '.'); };
  constexpr int kWaiting = 200;
  on.caller->LetToldLinesThrough(false);
  for (int i = 0; i < kWaiting; ++i) on.caller->Tell(text(i));
  EXPECT_EQ(on.counted.wakes, kWaiting);

  std::string got;
  std::thread reader([&] { ReadUntil(pair.caller, got, text(kWaiting) + "\r\n"); });
  on.counted.Write("the page\r\n");
  on.caller->LetToldLinesThrough(true);
  on.caller->Tell(text(kWaiting));
  on.ShowWaiting();
  reader.join();

  std::string expected = "the page\r\n";
  for (int i = 0; i <= kWaiting; ++i) expected += text(i) + "\r\n";
  EXPECT_EQ(got, expected);
}

// Several tellers at once: each line arrives whole, and each teller's in
// the order he told them.
TEST(ToldLinesTest, LinesFromManyTellersAtOnceArriveWholeAndInEachOnesOrder) {
  TcpPair pair;
  ASSERT_GE(pair.service, 0);
  TcpHostIo tcp(pair.service);
  Listening on(tcp);
  constexpr int kTellers = 4, kLines = 200;
  std::vector<std::thread> tellers;
  for (int t = 0; t < kTellers; ++t)
    tellers.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i)
        on.caller->Tell("<" + std::to_string(t) + "> " + std::to_string(i));
    });
  for (auto& t : tellers) t.join();
  on.ShowWaiting();  // whatever did not go straight out
  on.counted.Write("end\r\n");

  std::string got;
  ASSERT_TRUE(ReadUntil(pair.caller, got, "end\r\n"));
  std::vector<int> next(kTellers, 0);
  std::size_t at = 0;
  for (std::size_t end; (end = got.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = got.substr(at, end - at);
    if (line == "end") break;
    ASSERT_EQ(line.substr(0, 1), "<") << line;
    const int t = std::stoi(line.substr(1));
    ASSERT_TRUE(t >= 0 && t < kTellers) << line;
    EXPECT_EQ(line, "<" + std::to_string(t) + "> " + std::to_string(next[t]));
    ++next[t];
  }
  EXPECT_EQ(next, std::vector<int>(kTellers, kLines));
}

// The host's last words are the last the caller gets: a line told while
// the call is hanging up (here, as it lets its farewell leave) waits, and
// goes with the call.
TEST(ToldLinesTest, NothingToldFollowsTheFarewellOfACallThatEnds) {
  TcpPair pair;
  ASSERT_GE(pair.service, 0);
  TcpHostIo tcp(pair.service);
  Service service;
  auto caller = service.Admit("a test line");
  class TellsAsItWaits final : public HostIo {
   public:
    TellsAsItWaits(HostIo& line, Caller& caller) : line_(line), caller_(caller) {}
    int ReadByte(int timeout_ms) override { return line_.ReadByte(timeout_ms); }
    int ReadByteOrNotice(int timeout_ms) override { return line_.ReadByteOrNotice(timeout_ms); }
    void Notify() override { line_.Notify(); }
    void Write(std::string_view bytes) override { line_.Write(bytes); }
    bool TryWrite(std::string_view bytes) override { return line_.TryWrite(bytes); }
    void Sleep(int ms) override {
      caller_.Tell("<ADA> too late");
      line_.Sleep(ms);
    }
    std::uint64_t NowMs() override { return line_.NowMs(); }
    bool Connected() override { return line_.Connected(); }
    void Hangup() override { line_.Hangup(); }

   private:
    HostIo& line_;
    Caller& caller_;
  } line(tcp, *caller);
  {
    // A caller in the conference who types nothing for longer than the
    // idle time allows.
    Call call(line, 1, *caller);
    caller->LetToldLinesThrough(true);
    std::string typed;
    EXPECT_EQ(call.ReadLineFor(60 * 1000, Call::Echo::kByCaller, typed, 160,
                               Call::Wake::kInputOrNotice),
              Call::Input::kEnded);
    caller->LetToldLinesThrough(false);
  }
  std::string got;
  ASSERT_TRUE(ReadToEnd(pair.caller, got)) << got;
  const std::string farewell = "No input for a long time: the call is ended.\r\n";
  ASSERT_GE(got.size(), farewell.size()) << got;
  EXPECT_EQ(got.substr(got.size() - farewell.size()), farewell) << got;
}

}  // namespace
}  // namespace hostsim::test
