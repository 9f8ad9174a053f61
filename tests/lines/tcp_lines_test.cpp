/*
 * Drives the TCP client line, the listening line and the modem over TCP against real loopback
 * sockets, with the far end played by the test itself. A test opens the line first, then gets a
 * Peer from RemoteHost::Answer() or Call(), and moves bytes by calling PumpUntil, whose condition
 * drains the line and collects at the peer. Line and peer share one thread, so setup leans on the
 * kernel completing connections by itself, and what a line has queued leaves only as the line is
 * pumped. Ports are picked by the kernel and read back, so no test depends on a fixed number being
 * free.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/lines/listen_line.h"
#include "host/lines/modem_line.h"
#include "host/lines/tcp_client_line.h"
#include "host/lines/telnet_codec.h"
#include "host/real_clock.h"
#include "line_test_util.h"

namespace host {
namespace {

using namespace telnet;
using testing::Bytes;
using testing::Drain;
using testing::Peer;
using testing::PumpUntil;
using testing::WriteAll;

// Takes the port in host byte order. Port 0 in a bind asks the kernel for any free port, which
// PortOf then reads back.
sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Gives the port a socket is bound to, in host order; after a bind to port 0 this is the one the
// kernel chose.
std::uint16_t PortOf(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// A listening socket on a free loopback port, standing in for a remote host.
class RemoteHost {
 public:
  // Listening starts here, before a line dials, so the kernel can complete the connection while
  // the test's only thread is still inside Open() or a modem command. Answer() picks the call up
  // afterwards.
  RemoteHost() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(0);
    bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    port_ = PortOf(fd_);
  }
  // Closes only the listening socket; a call already accepted belongs to the Peer that Answer()
  // returned and stays up.
  ~RemoteHost() { close(fd_); }
  std::uint16_t port() const { return port_; }

  // The line's call, once it has been made (the kernel has completed it).
  Peer Answer() const {
    // Waits up to five seconds rather than blocking in accept for good. A timeout gives an invalid
    // Peer, and so does a failed accept, whose -1 goes into the Peer; tests check valid() to tell.
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return Peer();
    return Peer(accept(fd_, nullptr, nullptr));
  }

 private:
  int fd_;
  std::uint16_t port_;
};

// Connects as a caller from outside would. The kernel completes the connection from the listen
// backlog, so a valid Peer does not yet mean that the line has noticed the call: it still has to
// be pumped. The descriptor is closed here on failure and owned by the Peer on success.
Peer Call(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = Loopback(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return Peer();
  }
  return Peer(fd);
}

// The values 0 to 255 in order, so both NUL and 0xFF, the telnet IAC, are among them.
std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

TEST(TcpClientLine, RawPeerGetsEveryByteUnchangedBothWays) {
  RemoteHost remote;
  TcpClientLine line("127.0.0.1", remote.port(), false);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  Peer peer = remote.Answer();
  ASSERT_TRUE(peer.valid());
  const pc::ModemInputs up{.dcd = true, .cts = true, .dsr = true, .ri = false};
  EXPECT_EQ(line.Inputs(), up);

  // The peer speaks first with bytes that are not a telnet command, so 0xFF
  // and telnet-looking sequences later are plain data.
  const std::string from_peer = "ok" + AllBytes() + Bytes({kIac, kDo, kOptBinary});
  peer.Send(from_peer);
  std::string got;
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return got.size() >= from_peer.size();
  }));
  EXPECT_EQ(got, from_peer);

  // Holds 0xFF twice. Were the line in telnet mode, it would double them and the peer would get
  // 514 bytes or more instead of 512.
  const std::string to_peer = AllBytes() + AllBytes();
  WriteAll(line, to_peer);
  EXPECT_TRUE(line.poll_events() & POLLOUT);  // queued, not written yet
  ASSERT_TRUE(PumpUntil(line, [&] {
    peer.Collect();
    return peer.received.size() >= to_peer.size();
  }, peer.fd()));
  EXPECT_EQ(peer.received, to_peer);
  EXPECT_EQ(line.queued_output(), 0u);
  EXPECT_FALSE(line.poll_events() & POLLOUT);
}

TEST(TcpClientLine, TelnetPeerIsNegotiatedWithAndIacDoubledBothWays) {
  RemoteHost remote;
  TcpClientLine line("127.0.0.1", remote.port(), false);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  Peer peer = remote.Answer();
  ASSERT_TRUE(peer.valid());

  // Opening with IAC is what makes the line take this peer for telnet. Of these ten bytes two
  // three-byte commands are removed and IAC IAC becomes one 0xFF, leaving three bytes of data.
  peer.Send(Bytes({kIac, kWill, kOptEcho, kIac, kDo, 24, 'A', kIac, kIac, 'B'}));
  std::string got;
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return got.size() >= 3;
  }));
  EXPECT_EQ(got, Bytes({'A', 0xFF, 'B'}));

  // Written only after the data behind the commands has come through, so the line has already
  // switched to telnet: the 0xFF is doubled and the text follows the 12 bytes of offers and 6
  // bytes of answers.
  WriteAll(line, Bytes({'x', 0xFF, 'y'}));
  const std::string want = Bytes({kIac, kWill, kOptBinary, kIac, kDo, kOptBinary,
                                  kIac, kWill, kOptSuppressGoAhead, kIac, kDo,
                                  kOptSuppressGoAhead,  // offers on noticing telnet
                                  kIac, kDo, kOptEcho, kIac, kWont, 24,  // answers
                                  'x', 0xFF, 0xFF, 'y'});
  ASSERT_TRUE(PumpUntil(line, [&] {
    peer.Collect();
    return peer.received.size() >= want.size();
  }, peer.fd()));
  EXPECT_EQ(peer.received, want);
}

TEST(TcpClientLine, WithoutBinaryACarriageReturnGoesOutAsCrNul) {
  RemoteHost remote;
  TcpClientLine line("127.0.0.1", remote.port(), false);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  Peer peer = remote.Answer();
  ASSERT_TRUE(peer.valid());

  // A server that will not take binary from us: a CR must be followed by
  // NUL (or LF), or the server takes the next byte as part of the line end.
  peer.Send(Bytes({kIac, kDont, kOptBinary, 'A'}));
  std::string got;
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return !got.empty();
  }));
  // Five bytes become seven: a NUL goes in after each CR, even the one that an LF follows.
  WriteAll(line, "a\rb\r\n");
  const std::string text = Bytes({'a', '\r', 0, 'b', '\r', 0, '\n'});
  ASSERT_TRUE(PumpUntil(line, [&] {
    peer.Collect();
    // Only the end is compared, since the negotiation bytes arrive ahead of the text in the same
    // buffer.
    return peer.received.size() >= text.size() && peer.received.ends_with(text);
  }, peer.fd())) << ::testing::PrintToString(peer.received);

  // Once binary is agreed a CR is a byte like any other.
  peer.received.clear();
  // The text must wait for the line's WILL BINARY: written earlier, its CR could still go out
  // under the old rule with a NUL behind it.
  peer.Send(Bytes({kIac, kDo, kOptBinary}));
  ASSERT_TRUE(PumpUntil(line, [&] {
    peer.Collect();
    return peer.received.find(Bytes({kIac, kWill, kOptBinary})) != std::string::npos;
  }, peer.fd()));
  peer.received.clear();
  WriteAll(line, "\rc");
  ASSERT_TRUE(PumpUntil(line, [&] {
    peer.Collect();
    return peer.received.size() >= 2;
  }, peer.fd()));
  EXPECT_EQ(peer.received, "\rc");
}

TEST(TcpClientLine, TelnetLineOffersBinaryAtOnce) {
  RemoteHost remote;
  TcpClientLine line("127.0.0.1", remote.port(), true);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  Peer peer = remote.Answer();
  // The peer has sent nothing and the line has not been pumped by the test, yet the offers must
  // come first and the 0xFF must already be doubled.
  WriteAll(line, Bytes({0xFF}));
  const std::string want = Bytes({kIac, kWill, kOptBinary, kIac, kDo, kOptBinary, kIac, kWill,
                                  kOptSuppressGoAhead, kIac, kDo, kOptSuppressGoAhead, 0xFF,
                                  0xFF});
  ASSERT_TRUE(PumpUntil(line, [&] {
    peer.Collect();
    return peer.received.size() >= want.size();
  }, peer.fd()));
  EXPECT_EQ(peer.received, want);
  EXPECT_EQ(line.Describe(), "telnet:127.0.0.1:" + std::to_string(remote.port()));
}

TEST(TcpClientLine, LongStreamArrivesWholeWhenTheMachineReadsSlowly) {
  RemoteHost remote;
  TcpClientLine line("127.0.0.1", remote.port(), false);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  Peer peer = remote.Answer();

  // Far more than the line buffers itself, so the host's buffers must hold
  // the rest while the machine takes a little at a time.
  std::string stream(256 * 1024, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes: index 0 gives 0, index 256
  // gives 1793, which is 1 as a byte. A block of 256 lost or sent twice therefore shows up in the
  // comparison.
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<char>(i * 7 + i / 251);
  std::size_t sent = 0;
  std::string got;
  ASSERT_TRUE(PumpUntil(line, [&] {
    if (sent < stream.size()) {
      // Sending must not block, because the same thread has to read the line to make room. When
      // the socket buffers are full, send returns -1 and the rest is tried again on the next
      // round.
      const ssize_t n = send(peer.fd(), stream.data() + sent, stream.size() - sent,
                             MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    // At most 8000 bytes are taken per round, so the 262144 bytes need at least 33 rounds and the
    // stream backs up behind the line.
    for (int i = 0; i < 8000 && line.Readable(); ++i)
      got.push_back(static_cast<char>(line.Read()));
    return got.size() >= stream.size();
  }));
  EXPECT_TRUE(got == stream);
}

TEST(TcpClientLine, CarrierDropsWhenPeerClosesAndEarlierBytesStayReadable) {
  RemoteHost remote;
  TcpClientLine line("127.0.0.1", remote.port(), false);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  Peer peer = remote.Answer();
  peer.Send("NO CARRIER soon");
  peer.Close();
  // Nothing is read while waiting, so the text must survive in the line after the carrier has
  // dropped.
  ASSERT_TRUE(PumpUntil(line, [&] { return !line.Inputs().dcd; }));
  EXPECT_FALSE(line.Inputs().cts);
  std::string got;
  Drain(line, got);
  EXPECT_EQ(got, "NO CARRIER soon");
  line.Write('x');  // nowhere to go; must not fail
  line.Pump();
  EXPECT_EQ(line.queued_output(), 0u);
  std::vector<std::string> notices;
  line.TakeNotices(notices);
  EXPECT_EQ(notices, std::vector<std::string>{line.Describe() + ": the far end hung up"});
}

TEST(TcpClientLine, ABrokenConnectionIsToldWithTheHostsReason) {
  RemoteHost remote;
  TcpClientLine line("127.0.0.1", remote.port(), false);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  Peer peer = remote.Answer();
  // Closing with a zero linger time resets the connection.
  const linger hard{1, 0};
  setsockopt(peer.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  peer.Close();
  ASSERT_TRUE(PumpUntil(line, [&] { return !line.Inputs().dcd; }));
  std::vector<std::string> notices;
  line.TakeNotices(notices);
  // A reset is told apart from an orderly close, which gives "the far end hung up" in the test
  // above.
  EXPECT_EQ(notices, std::vector<std::string>{line.Describe() +
                                              ": the connection broke: Connection reset by peer"});
  EXPECT_EQ(line.end_reason(), "Connection reset by peer");
}

TEST(TcpClientLine, RefusedConnectionGivesTheHostsReason) {
  // A port that was just free and has nobody listening on it.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = Loopback(0);
  bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  const std::uint16_t port = PortOf(fd);
  close(fd);

  TcpClientLine line("127.0.0.1", port, false);
  std::string error;
  EXPECT_FALSE(line.Open(error));
  EXPECT_EQ(error, "Connection refused");
  EXPECT_FALSE(line.Inputs().dcd);
  // poll() ignores a negative descriptor, so a line that failed to open can still be handed to it.
  EXPECT_EQ(line.fd(), -1);
}

TEST(ListenLine, TakesOneCallerAtATimeThenTheNext) {
  ListenLine line("127.0.0.1", 0);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  ASSERT_NE(line.port(), 0);
  EXPECT_FALSE(line.Inputs().dcd);
  // Without a caller the line still offers a descriptor to wait on, so that an incoming call can
  // wake the poll.
  EXPECT_GE(line.fd(), 0);
  EXPECT_EQ(line.poll_events(), POLLIN);
  // This byte must be dropped, not kept for the next caller: the first one is expected to receive
  // exactly "hello one".
  line.Write('!');  // nobody to hear it

  Peer first = Call(line.port());
  ASSERT_TRUE(first.valid());
  ASSERT_TRUE(PumpUntil(line, [&] { return line.Inputs().dcd; }));
  first.Send("one");
  WriteAll(line, "hello one");
  std::string got;
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    first.Collect();
    return got == "one" && first.received == "hello one";
  }, first.fd()));

  // Someone else calling while the line is taken is hung up on.
  Peer busy = Call(line.port());
  ASSERT_TRUE(busy.valid());
  // The connection itself succeeds, as the kernel accepts it into the backlog; the refusal shows
  // as Collect() returning false once the line has closed it.
  ASSERT_TRUE(PumpUntil(line, [&] { return !busy.Collect(); }, busy.fd()));
  EXPECT_TRUE(line.Inputs().dcd);

  first.Close();
  // The line has to notice the hang-up before the next call is made, or that caller could be
  // turned away as the busy one was.
  ASSERT_TRUE(PumpUntil(line, [&] { return !line.Inputs().dcd; }));

  Peer second = Call(line.port());
  ASSERT_TRUE(PumpUntil(line, [&] { return line.Inputs().dcd; }));
  second.Send(Bytes({'2', 0xFF}));
  WriteAll(line, "hello two");
  got.clear();
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    second.Collect();
    return got.size() == 2 && second.received == "hello two";
  }, second.fd()));
  EXPECT_EQ(got, Bytes({'2', 0xFF}));
}

TEST(ListenLine, PortInUseIsReported) {
  ListenLine first("127.0.0.1", 0);
  std::string error;
  ASSERT_TRUE(first.Open(error)) << error;
  ListenLine second("127.0.0.1", first.port());
  EXPECT_FALSE(second.Open(error));
  EXPECT_EQ(error, "Address already in use");
}

// The modem over the host's TCP: the same calls as the in-process network
// gives the modem tests, made for real.
class ModemOverTcp : public ::testing::Test {
 protected:
  // Types a command and returns what the modem sent up to the round in which `until` appeared. On
  // a timeout it returns what there is, so the caller's comparison fails and shows it. `until` may
  // be just the start of a result, such as "CONNECT", so callers comparing the full text count on
  // the result arriving whole.
  std::string Run(const std::string& command, const std::string& until) {
    WriteAll(line, command + "\r");
    std::string got;
    PumpUntil(line, [&] {
      Drain(line, got);
      return got.find(until) != std::string::npos;
    });
    return got;
  }

  // Must stay ahead of `line`: members are built in order of declaration, and the line is given
  // this clock.
  host::RealClock clock;
  ModemLine line{clock, TcpModemNetwork::ListenAt{"127.0.0.1", 0}, nullptr};
};

TEST_F(ModemOverTcp, DialsConnectsAndSeesTheHostHangUp) {
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  // Raises DTR, as a terminal opening the port does. ATE0 next turns the echo off, so that later
  // comparisons see results without the typed command.
  line.SetOutputs(true, true);
  Run("ATE0", "OK");
  RemoteHost remote;
  // CONNECT arrives before Answer() is called, since the kernel completes the call for the
  // listening socket.
  EXPECT_EQ(Run("ATDT127.0.0.1:" + std::to_string(remote.port()), "CONNECT"),
            "\r\nCONNECT 9600\r\n");
  EXPECT_TRUE(line.Inputs().dcd);
  Peer peer = remote.Answer();
  peer.Send("Welcome");
  WriteAll(line, "hi");
  std::string got;
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    peer.Collect();
    return got == "Welcome" && peer.received == "hi";
  }, peer.fd()));
  peer.Close();
  got.clear();
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return !line.Inputs().dcd && got == "\r\nNO CARRIER\r\n";
  })) << got;
}

TEST_F(ModemOverTcp, AHostThatSpeaksAndHangsUpAtOnceIsHeardBeforeTheCarrierGoes) {
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  line.SetOutputs(true, true);
  Run("ATE0", "OK");
  RemoteHost remote;
  // The host takes the call, says why it cannot serve and hangs up, all
  // before the modem looks at the call again.
  WriteAll(line, "ATDT127.0.0.1:" + std::to_string(remote.port()) + "\r");
  // The test does not pump between dialling and the peer's close, so connection, text and hang-up
  // are all waiting when the modem looks. The results must still come in the order CONNECT, text,
  // NO CARRIER.
  Peer peer = remote.Answer();
  ASSERT_TRUE(peer.valid());
  peer.Send("All lines busy\r\n");
  peer.Close();
  std::string got;
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return got.find("NO CARRIER") != std::string::npos;
  })) << got;
  EXPECT_EQ(got, "\r\nCONNECT 9600\r\nAll lines busy\r\n\r\nNO CARRIER\r\n");
  EXPECT_FALSE(line.Inputs().dcd);
}

TEST_F(ModemOverTcp, ARefusedCallIsBusyWithTheReasonForTheHost) {
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  line.SetOutputs(true, true);
  Run("ATE0", "OK");
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = Loopback(0);
  bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  const std::string port = std::to_string(PortOf(fd));
  close(fd);
  // Waits for the line end too, so the whole result has been read. A refused connection counts as
  // BUSY, and the system's reason goes into the notice.
  EXPECT_EQ(Run("ATD127.0.0.1:" + port, "BUSY\r\n"), "\r\nBUSY\r\n");
  std::vector<std::string> notices;
  line.TakeNotices(notices);
  EXPECT_EQ(notices,
            std::vector<std::string>{"modem: 127.0.0.1:" + port + ": BUSY (Connection refused)"});
}

TEST_F(ModemOverTcp, AnswersACallerAndTurnsAwayTheNext) {
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  line.SetOutputs(true, true);
  Run("ATE0", "OK");
  EXPECT_EQ(Run("ATI1", "OK"),
            "\r\nanswering calls on 127.0.0.1:" + std::to_string(line.network().port()) +
                "\r\n\r\nOK\r\n");
  Peer caller = Call(line.network().port());
  ASSERT_TRUE(caller.valid());
  std::string got;
  // The caller is connected at the kernel's level already; the modem finds the call and rings only
  // when pumped.
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return got == "\r\nRING\r\n";
  }));
  EXPECT_TRUE(line.Inputs().ri);
  EXPECT_EQ(Run("ATA", "CONNECT"), "\r\nCONNECT 9600\r\n");
  caller.Send("from the caller");
  got.clear();
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return got == "from the caller";
  }, caller.fd()));

  Peer busy = Call(line.network().port());
  ASSERT_TRUE(busy.valid());
  // Two things are checked: the second caller is hung up on, and the first call keeps its carrier.
  ASSERT_TRUE(PumpUntil(line, [&] { return !busy.Collect(); }, busy.fd()));
  EXPECT_TRUE(line.Inputs().dcd);
}

}  // namespace
}  // namespace host
