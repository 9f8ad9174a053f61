// The host's packet layer and its start of an exchange, against a terminal
// scripted byte by byte: what it sends when, how it answers enquiries, how
// it recovers from NAKs.
#include <gtest/gtest.h>

#include "fake_io.h"
#include "hostsim/bplus/codec.h"
#include "hostsim/bplus/host.h"
#include "hostsim/bplus/link.h"

namespace vanto::test {
namespace {

using namespace hostsim::bplus;

const std::string kEnqEnq = "\x05\x05";
std::string Ack(int d) { return std::string("\x10") + static_cast<char>('0' + d); }
// An acknowledgement also starts with DLE but is two bytes long, so the length test keeps it out
// and makes index 2 valid for SeqOf.
bool IsPacket(std::string_view w) { return w.size() > 3 && w[0] == kDle && w[1] == 'B'; }
int SeqOf(std::string_view w) { return w[2] - '0'; }

// Setting the agreement by hand lets the link tests start without an enquiry or an exchange of
// parameters.
Agreement TwoInFlight() {
  Agreement a;
  a.bplus = true;
  a.crc = true;
  a.block_bytes = 1024;
  a.send_window = 2;
  return a;
}

TEST(HostStartTest, APlainBTerminalGetsNoParameterPacket) {
  FakeIo io;
  io.terminal = [](std::string_view w) -> std::string {
    if (w == "\x05") return Ack(0);  // no "++": plain B only
    if (IsPacket(w)) return Ack(SeqOf(w));
    return "";
  };
  const std::string file(600, 'x');
  const TransferReport r = BPlusHost(io).Download("F.BIN", file);
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.bplus);
  const QuoteTable quote;
  // Numbering starts at 1 and rises with each packet. The 600 bytes split into blocks of 512 and
  // 88, and "false" selects the one-byte check, as plain B has no CRC.
  const std::string expected = "\x05" + FramePacket(1, "TDBF.BIN", false, quote) +
                               FramePacket(2, "N" + file.substr(0, 512), false, quote) +
                               FramePacket(3, "N" + file.substr(512), false, quote) +
                               FramePacket(4, "TC", false, quote);
  EXPECT_EQ(io.written, expected);
}

TEST(HostStartTest, AGarbledAnswerToTheEnquiryIsAskedAgain) {
  FakeIo io;
  int enquiries = 0;
  io.terminal = [&](std::string_view w) -> std::string {
    // The first answer has its second '+' turned into 0xAB, so it is neither the plain nor the B
    // Plus form. The literals are split because "\x100" would be read as one long hex escape.
    if (w == "\x05") return ++enquiries == 1 ? "\x10+\xAB\x10" "0" : "\x10++\x10" "0";
    return "";
  };
  HostOptions o;
  // With no errors allowed, Begin gives up at the first unanswered parameter packet. The repeated
  // enquiry still happens, as the count of 2 shows.
  o.times.max_errors = 0;
  BPlusHost host(io, o);
  EXPECT_FALSE(host.Begin()) << "nobody answers the parameter packet";
  EXPECT_EQ(enquiries, 2);
  EXPECT_NE(io.written.find(FramePacket(1, BuildParamsPacket(HostParams{}), false, QuoteTable{})),
            std::string::npos)
      << "the second answer was B Plus";
}

TEST(HostLinkTest, EnquiriesAreAnsweredWithTheLastAcknowledgement) {
  FakeIo io;
  Link link(io);
  link.Configure(TwoInFlight());
  // An upload request: until the first data packet comes, an enquiry is
  // answered with the request's own number.
  ASSERT_EQ(link.Send("TUBF.BIN", Answer::kPacket), Event::kOk);
  io.written.clear();
  io.Arrive("\x05", 0);
  // Both sides share one run of numbers: the request was 1, so the terminal's data is 2. It
  // arrives 1 ms after the ENQ, which makes the link deal with the enquiry first.
  io.Arrive(FramePacket(2, "Ndata", true, QuoteTable{}), 1);
  ASSERT_EQ(link.Wait(true), Event::kPacket);
  EXPECT_EQ(io.written, Ack(1));
  // From here on the last acknowledged number is 2, and that is what the next enquiry must bring
  // back.
  link.Ack();
  io.written.clear();
  io.Arrive(kEnqEnq, io.NowMs() + 1);
  io.Arrive(FramePacket(3, "TC", true, QuoteTable{}), io.NowMs() + 2);
  ASSERT_EQ(link.Wait(true), Event::kPacket);
  EXPECT_EQ(io.written, Ack(2) + Ack(2));
}

TEST(HostLinkTest, ANakMakesTheHostAskAndResendOnlyWhatIsMissing) {
  struct Case {
    const char* what;
    int answer;  // the terminal's state after ENQ ENQ
    int retransmitted;
    std::size_t left;
  };
  // An answer of 0 means that packets 1 and 2 are both missing, so both go again. An answer of 1
  // confirms the first, and Wait returns on that progress with packet 2 still outstanding and not
  // resent.
  for (const Case& c : {Case{"neither arrived", 0, 2, 0}, Case{"the first arrived", 1, 0, 1}}) {
    SCOPED_TRACE(c.what);
    FakeIo io;
    Link link(io);
    link.Configure(TwoInFlight());
    ASSERT_EQ(link.Send("N1"), Event::kOk);
    ASSERT_EQ(link.Send("N2"), Event::kOk);
    // Set only after both sends, so the original packets go unanswered. Acknowledging number 2
    // also confirms number 1, so the resent packet 1 needs no reply.
    io.terminal = [&](std::string_view w) -> std::string {
      if (w == kEnqEnq) return Ack(c.answer) + Ack(c.answer);
      if (IsPacket(w) && SeqOf(w) == 2) return Ack(2);  // the resent pair
      return "";
    };
    io.Arrive("\x15", 0);
    EXPECT_EQ(link.Wait(false), Event::kAcked);
    EXPECT_EQ(link.stats().retransmissions, c.retransmitted);
    EXPECT_EQ(link.outstanding(), c.left);
  }
}

TEST(HostLinkTest, RepeatedResendingFallsBackToOnePacketInFlight) {
  FakeIo io;
  Link link(io);
  link.Configure(TwoInFlight());
  ASSERT_EQ(link.Send("N1"), Event::kOk);
  ASSERT_EQ(link.Send("N2"), Event::kOk);
  int resent = 0;
  io.terminal = [&](std::string_view w) -> std::string {
    if (w == kEnqEnq) return Ack(0) + Ack(0);
    // The counter rises with each copy of packet 2. Copies one to three get a NAK; the fourth
    // makes this test false and falls through to the acknowledgement.
    if (IsPacket(w) && SeqOf(w) == 2 && ++resent < 4) return "\x15";
    if (IsPacket(w) && SeqOf(w) == 2) return Ack(2);
    return "";
  };
  io.Arrive("\x15", 0);
  EXPECT_EQ(link.Wait(false), Event::kAcked);
  EXPECT_EQ(resent, 4);
  EXPECT_EQ(link.window(), 1);
}

TEST(HostLinkTest, AFailurePacketOrAResetEndsTheWait) {
  FakeIo io;
  Link link(io);
  link.Configure(TwoInFlight());
  ASSERT_EQ(link.Send("N1"), Event::kOk);
  io.Arrive(FramePacket(7, "FAAborted by user", true, QuoteTable{}), 0);
  ASSERT_EQ(link.Wait(false), Event::kFailure);
  EXPECT_EQ(link.received().data, "FAAborted by user");
  io.written.clear();
  link.Ack();
  EXPECT_EQ(io.written, Ack(7)) << "failure packets are taken whatever their number";

  ASSERT_EQ(link.Send("N2"), Event::kOk);
  // These are the bytes a B Plus terminal gives to an opening enquiry. In the middle of an
  // exchange they mean that it has started again from number 0, so N2 will not be acknowledged.
  io.Arrive("\x10++\x10" "0", io.NowMs());
  EXPECT_EQ(link.Wait(false), Event::kReset);
}

TEST(HostLinkTest, TheEleventhErrorGivesUp) {
  FakeIo io;
  Link link(io);
  link.Configure(TwoInFlight());
  ASSERT_EQ(link.Send("N1"), Event::kOk);  // nobody ever answers
  EXPECT_EQ(link.Wait(false), Event::kGaveUp);
  // Of the eleven errors the first ten each lead to another ENQ ENQ and the last one ends the
  // wait. FakeIo moves its clock straight to each deadline, so the 110 seconds cost no real time.
  EXPECT_EQ(link.stats().resyncs, 10);
  EXPECT_EQ(io.NowMs(), 11u * 10000u) << "the first wait and each unanswered ENQ ENQ: 10 s";
}

}  // namespace
}  // namespace vanto::test
