// Sending: framing and quoting on the wire, the AwaitAck machine, send-ahead
// and its fall back, re-synchronisation and retransmission, failure packets.
#include "bplus_fixture.h"

namespace vanto::test {
namespace {

using pc::kSecond;

// Packets go out on a simulated line and their bytes are compared with what the host should see.
// Send numbers and frames a packet, TakeSent drains the bytes written since the last call, and
// ParseUnits turns them into units that Kinds can print. HostSends queues replies in advance, so
// AwaitAck finds a fixed script without a running host; where timing matters, a peer plays the
// host or the user. Sending and waiting share the sequence number, the outstanding count, the send
// window and the recovery level, so a test sets these before the first Send.
class SendTest : public BPlusFixture {
 protected:
  // The tests rely on the state left here: the first packet sent carries digit 1, and the host's
  // ack before it is 0.
  void SetUp() override {
    BPlusFixture::SetUp();
    b().ResetTransfer();
  }
  // The packets among `units`.
  static std::vector<Unit> Packets(const std::vector<Unit>& units) {
    std::vector<Unit> out;
    for (const Unit& u : units)
      if (u.kind == Unit::kPacket) out.push_back(u);
    return out;
  }
  // A space follows each unit, so two ENQs and packet 1 give "E E P1 " and an empty wire gives "".
  // An unforeseen kind becomes "?" and breaks the comparison instead of vanishing from it.
  static std::string Kinds(const std::vector<Unit>& units) {
    std::string s;
    for (const Unit& u : units) {
      switch (u.kind) {
        case Unit::kPacket: s += "P" + std::to_string(u.seq); break;
        case Unit::kAck: s += "A" + std::to_string(u.seq); break;
        case Unit::kEnq: s += "E"; break;
        case Unit::kNak: s += "N"; break;
        case Unit::kWack: s += "W"; break;
        default: s += "?"; break;
      }
      s += ' ';
    }
    return s;
  }
};

TEST_F(SendTest, FramingOnTheWire) {
  struct Case {
    const char* name;
    bool crc;
    std::string data;
    std::string wire;
  };
  // The literals are split after \x10 because a hex escape takes as many hex digits as follow, and
  // 'B' is one. The check covers the digit, the unquoted data and the ETX, but not the leading DLE
  // B. By default 0x13 goes out as DLE 'S' (0x13 + 0x40), while 0x91 passes unchanged.
  const Case cases[] = {
      {"Checksum", false, "N", std::string("\x10" "B1N\x03\x64")},
      {"Crc", true, "N", std::string("\x10" "B1N\x03\x20\xA9")},
      {"DefaultQuoting", false, "N\x13\x91",
       std::string("\x10" "B1N\x10S\x91\x03") +
           static_cast<char>(RefChecksum(std::string("1N\x13\x91\x03")))},
  };
  for (const Case& c : cases) {
    // The wires expect digit 1 in all three cases, so numbering and check type must be put back
    // before the next case sends.
    b().ResetProtocol();
    b().ResetTransfer();
    b().bPlusActive = b().useCrc = c.crc;
    ASSERT_TRUE(Send(c.data)) << c.name;
    EXPECT_EQ(h.TakeSent(), c.wire) << c.name;
  }
}

TEST_F(SendTest, AnAddedQuoteSetQuotesItsBytesAndTheCheckIsQuotedToo) {
  b().AddQuoteSet({0, 0, 0, 0, 0, 0, 0x50, 0});
  // 'N' 0x91 0x93 gives a checksum that must go out quoted as well.
  ASSERT_TRUE(Send("N\x91\x93"));
  const std::string wire = h.TakeSent();
  // With the set added, 0x91 and 0x93 travel as DLE 'q' and DLE 's', that is, less 0x20. The first
  // eight bytes are the frame up to the end of the data; the parsed unit below covers the rest.
  EXPECT_EQ(wire.substr(0, 8), std::string("\x10" "B1N\x10q\x10s"));
  const auto units = ParseUnits(wire, false);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_TRUE(units[0].checkOk);
  EXPECT_EQ(units[0].data, "N\x91\x93");
}

TEST_F(SendTest, NumbersRunModuloTen) {
  // seqNum holds the number last used, and Send steps it before framing. After 9 the next packet
  // is therefore 0, not 10.
  b().seqNum = 9;
  ASSERT_TRUE(Send("Na"));
  EXPECT_EQ(b().seqNum, 0);
  EXPECT_EQ(Packets(ParseUnits(h.TakeSent(), false))[0].seq, 0);
}

// One row of the table: the state before the wait, the host's scripted bytes, and what AwaitAck
// must return, send and leave outstanding. The wire is written in the notation of Kinds. Packets
// must not exceed the window, or Send itself would wait before any reply is queued.
struct AckCase {
  const char* name;
  int window;          // packets allowed in flight
  int packets;         // sent before waiting
  std::string reply;   // what the host sends meanwhile
  bool ok;
  std::string wire;    // what VANTO sent after its packets
  int outstanding;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of a dump of its
// bytes.
void PrintTo(const AckCase& c, std::ostream* os) { *os << c.name; }

class AwaitAckTable : public SendTest, public ::testing::WithParamInterface<AckCase> {};

TEST_P(AwaitAckTable, FollowsTheStateTable) {
  const AckCase& c = GetParam();
  b().sendWindow = c.window;
  for (int i = 0; i < c.packets; ++i) ASSERT_TRUE(Send("Npacket" + std::to_string(i + 1)));
  // Draining here keeps the first transmissions out of the later comparison, so a packet listed in
  // the expected wire is a retransmission.
  const auto before = ParseUnits(h.TakeSent(), false);
  ASSERT_EQ(static_cast<int>(Packets(before).size()), c.packets);
  h.HostSends(c.reply);
  EXPECT_EQ(b().AwaitAck(), c.ok);
  EXPECT_EQ(Kinds(ParseUnits(h.TakeSent(), false)), c.wire);
  EXPECT_EQ(b().outstanding, c.outstanding);
}

const std::string kEtxByte(1, kEtx), kNakByte(1, kNak);

// After an error AwaitAck sends ENQ ENQ and looks for the same ack digit twice. For packet 1,
// digit 0 twice means the host lacks it, so P1 goes again; digit 1 twice means it has it, and
// nothing is resent. In the fourth-repeat row, four zeros raise the error, two more answer the
// ENQs, and Ack(1) ends the wait. A lone 5 in the resync row does not count. An ack for the newer
// of two packets covers both.
INSTANTIATE_TEST_SUITE_P(
    Transitions, AwaitAckTable,
    ::testing::Values(
        AckCase{"AckOfTheOldest", 1, 1, "xx" + Ack(1), true, "", 0},
        AckCase{"AckOfTheOldestOfTwo", 2, 2, Ack(1), true, "", 1},
        AckCase{"AckOfTheSecondCoversBoth", 2, 2, Ack(2), true, "", 0},
        AckCase{"WackKeepsWaiting", 1, 1, "\x10;" + Ack(1), true, "", 0},
        AckCase{"RepeatOfTheAckBeforeIsIgnored", 1, 1, Ack(0) + Ack(1), true, "", 0},
        AckCase{"ThreeRepeatsAreStillIgnored", 1, 1, Ack(0) + Ack(0) + Ack(0) + Ack(1), true, "", 0},
        AckCase{"AFourthRepeatIsAnErrorAndAsksTheHost", 1, 1,
                Ack(0) + Ack(0) + Ack(0) + Ack(0) + Ack(0) + Ack(0) + Ack(1), true, "E E P1 ", 0},
        AckCase{"StrayEtxIsNaked", 1, 1, kEtxByte + Ack(1), true, "N ", 0},
        AckCase{"NakAndTheHostLacksThePacket", 1, 1, kNakByte + Ack(0) + Ack(0) + Ack(1), true,
                "E E P1 ", 0},
        AckCase{"NakAndTheHostHasThePacket", 1, 1, kNakByte + Ack(1) + Ack(1), true, "E E ", 0},
        AckCase{"ResyncNeedsTheSameDigitTwice", 1, 1,
                kNakByte + Ack(5) + "\x10x" + Ack(0) + Ack(0) + Ack(1), true, "E E P1 ", 0},
        AckCase{"BothOutstandingGoAgainOldestFirst", 2, 2,
                kNakByte + Ack(0) + Ack(0) + Ack(2), true, "E E P1 P2 ", 0},
        AckCase{"UnknownDigitIsTreatedAsTimeout", 1, 1, Ack(7) + Ack(0) + Ack(0) + Ack(1), true,
                "E E P1 ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendTest, WithTwoInFlightTheThirdWaitsForAnAck) {
  b().sendWindow = 2;
  ASSERT_TRUE(Send("Na"));
  ASSERT_TRUE(Send("Nb"));
  EXPECT_EQ(b().outstanding, 2);
  EXPECT_EQ(Kinds(ParseUnits(h.TakeSent(), false)), "P1 P2 ");
  h.HostSends(Ack(1));
  // The window is full, so this Send first reads Ack(1), which frees one place, and then transmits
  // packet 3.
  ASSERT_TRUE(Send("Nc"));
  EXPECT_EQ(Kinds(ParseUnits(h.TakeSent(), false)), "P3 ");
  EXPECT_EQ(b().outstanding, 2);
  // Packet 1 used slot 0, packet 2 slot 1 and packet 3 slot 2, so the index has wrapped round to
  // the slot that Ack(1) freed.
  EXPECT_EQ(b().nextSlot, 0);  // slots 1 and 2 in flight
  h.HostSends(Ack(3));
  EXPECT_TRUE(b().AwaitAllAcks());
  EXPECT_EQ(b().outstanding, 0);
}

TEST_F(SendTest, WithOneInFlightTheSecondWaits) {
  ASSERT_TRUE(Send("Na"));
  // The ack has to be queued before the second Send, because with one packet allowed in flight
  // that call waits for it.
  h.HostSends(Ack(1));
  ASSERT_TRUE(Send("Nb"));
  EXPECT_EQ(Kinds(ParseUnits(h.TakeSent(), false)), "P1 P2 ");
  EXPECT_EQ(b().outstanding, 1);
}

TEST_F(SendTest, FourRetransmissionsInARowFallBackToOnePacketInFlight) {
  b().sendWindow = 2;
  ASSERT_TRUE(Send("Na"));
  std::string reply;
  // Each round is a NAK and the two equal digits that tell the resync the host lacks packet 1, so
  // each costs one retransmission.
  for (int i = 0; i < 4; ++i) reply += kNakByte + Ack(0) + Ack(0);
  h.HostSends(reply + Ack(1));
  EXPECT_TRUE(b().AwaitAck());
  EXPECT_EQ(Kinds(ParseUnits(h.TakeSent(), false)), "P1 E E P1 E E P1 E E P1 E E P1 ");
  EXPECT_EQ(b().sendWindow, 1);
  // Four retransmissions add 3 each, giving 12, and the final ack takes 1 off. The window stays at
  // 1 although the level has dropped again.
  EXPECT_EQ(b().recoveryLevel, 11);
  EXPECT_EQ(stats().sendErrors, 4);
}

TEST_F(SendTest, AcknowledgementsWearTheRecoveryLevelDown) {
  b().sendWindow = 2;
  b().recoveryLevel = 8;
  ASSERT_TRUE(Send("Na"));
  // The level peaks at 11 here, from 8 + 3, and the window survives; the test above peaks at 12
  // and loses it.
  h.HostSends(kNakByte + Ack(0) + Ack(0) + Ack(1));
  EXPECT_TRUE(b().AwaitAck());
  EXPECT_EQ(b().recoveryLevel, 10);  // +3, then -1
  EXPECT_EQ(b().sendWindow, 2);
}

TEST_F(SendTest, AHostPacketInsteadOfAnAckCountsAsOneAndIsKept) {
  ASSERT_TRUE(Send("Na"));
  h.TakeSent();
  // Both sides share one numbering, so a host packet 2 implies that the host has taken packet 1.
  h.HostSends(host.Packet(2, "Nreply"));
  EXPECT_TRUE(b().AwaitAck());
  EXPECT_EQ(b().outstanding, 0);
  EXPECT_TRUE(b().packetPending);
  EXPECT_EQ(h.TakeSent(), "");  // not acknowledged yet
  // ReadPacket hands over the packet already held; nothing more was queued on the line. Its length
  // of 6 is that of "Nreply", and seqNum then stands at 2, so our next packet would be 3.
  EXPECT_TRUE(b().ReadPacket(false, false));
  EXPECT_EQ(b().rxLength, 6);
  EXPECT_EQ(b().seqNum, 2);
}

TEST_F(SendTest, AHostFailurePacketIsAcknowledgedAndEndsTheWait) {
  ASSERT_TRUE(Send("Na"));
  h.TakeSent();
  h.HostSends(host.Packet(2, "FEDisk full"));
  EXPECT_FALSE(b().AwaitAck());
  EXPECT_EQ(b().errorCode, kErrFailure);
  // Unlike the data packet above, which stays pending and unacknowledged, a failure packet is
  // answered during the wait itself.
  EXPECT_EQ(h.TakeSent(), Ack(2));
}

TEST_F(SendTest, TheEleventhNakGivesUpWithFailure) {
  ASSERT_TRUE(Send("Na"));
  h.TakeSent();
  std::string reply;
  for (int i = 0; i < 11; ++i) reply += kNakByte + Ack(0) + Ack(0);  // never gets through
  h.HostSends(reply);
  EXPECT_FALSE(b().AwaitAck());
  EXPECT_EQ(b().errorCode, kErrFailure);
  EXPECT_EQ(stats().sendErrors, 11);
  std::string expected;
  // Ten errors each bring a resync and a retransmission; the eleventh ends the wait before another
  // ENQ, so the last pair of digits goes unused.
  for (int i = 0; i < 10; ++i) expected += "E E P1 ";
  EXPECT_EQ(Kinds(ParseUnits(h.TakeSent(), false)), expected);
}

TEST_F(SendTest, ASilentHostEndsTheWaitAfterElevenErrors) {
  ASSERT_TRUE(Send("Na"));
  const pc::Nanos start = Now();
  EXPECT_FALSE(b().AwaitAck());
  EXPECT_EQ(b().errorCode, kErrFailure);
  // Each error: a 30-second wait, then ENQ ENQ and another 30 seconds.
  EXPECT_GE(Now() - start, 11 * 30 * kSecond);
  const auto units = ParseUnits(h.TakeSent(), false);
  // Ten resyncs send two ENQs each. The eleventh error gives up without asking again, which makes
  // 20 and not 22.
  EXPECT_EQ(std::count_if(units.begin(), units.end(), [](const Unit& u) { return u.kind == Unit::kEnq; }), 20);
}

TEST_F(SendTest, EscWhileWaitingResynchronisesThenSendsTheFailurePacket) {
  // The message field is drawn only while the window is open, and the last check reads it from the
  // screen.
  w().OpenTransferWindow();
  ASSERT_TRUE(Send("Na"));
  h.TakeSent();
  PressKey(pc::key::kEsc);
  // The two Ack(1) answer the resync and show that packet 1 arrived, so it is not resent. Ack(2)
  // then belongs to the failure packet.
  h.HostSends(Ack(1) + Ack(1) + Ack(2));
  EXPECT_FALSE(b().AwaitAck());
  EXPECT_EQ(b().errorCode, kErrAborted);
  const auto units = ParseUnits(h.TakeSent(), false);
  EXPECT_EQ(Kinds(units), "E E P2 ");
  EXPECT_EQ(units.back().data, "FAAborted by user");
  EXPECT_EQ(Message(), "");  // the resync clears the line when it is done
}

TEST_F(SendTest, AHostThatOnlyRepeatsItsLastAckIsGivenUpOn) {
  ASSERT_TRUE(Send("Na"));
  h.TakeSent();
  // Every second, whatever it is asked, the host repeats the ack before.
  bool stop = false;
  // The peer drains what it is sent but never acts on it, so each resync finds digit 0 twice and
  // packet 1 goes out again. Taking four repeats for an error and two for its resync, eleven
  // errors need about 66 seconds, well inside the limit below.
  h.world.AddPeer("stuck host", [&](pc::SimPeer& p) {
    while (!stop) {
      h.line.PeerWrite(Ack(0));
      p.Sleep(kSecond);
      while (h.line.PeerReadable()) h.line.PeerRead();
    }
  });
  const pc::Nanos start = Now();
  EXPECT_FALSE(b().AwaitAck());
  stop = true;
  EXPECT_EQ(b().errorCode, kErrFailure);
  EXPECT_EQ(stats().sendErrors, 11);
  EXPECT_LT(Now() - start, 200 * kSecond);
}

TEST_F(SendTest, EscOrCarrierLossOnASilentLineEndTheWaitWithinASecond) {
  for (bool carrier : {false, true}) {
    SCOPED_TRACE(carrier ? "carrier" : "Esc");
    // The first round leaves the object aborting and its packet unacknowledged, so the second
    // starts from a full reset with the carrier restored.
    b().ResetProtocol();
    b().ResetTransfer();
    b().aborting = false;
    h.line.SetCarrier(true);
    ASSERT_TRUE(Send("Na"));
    h.TakeSent();
    pc::Nanos at = 0, seen = 0;
    h.world.AddPeer("user", [&](pc::SimPeer& p) {
      p.Sleep(12500 * pc::kMillisecond);  // in the middle of a 30-second read
      at = p.Now();
      if (carrier) {
        h.line.SetCarrier(false);
      } else {
        h.machine->keyboard().Push(pc::key::kEsc);
        // Esc asks the host where it stands before the failure packet.
        if (p.WaitFor([&] { return h.line.PeerReadable(); }, 60 * kSecond)) seen = p.Now();
      }
    });
    EXPECT_FALSE(b().AwaitAck());
    EXPECT_EQ(b().errorCode, kErrAborted);
    if (carrier) seen = Now();  // after the pause that lets the message be read
    ASSERT_GT(at, 0u);
    ASSERT_GT(seen, at);
    // Esc has one second plus 100 ms of slack. The carrier limit is wider because it includes the
    // pause for the message.
    EXPECT_LT(seen - at, (carrier ? 2600 : 1100) * pc::kMillisecond);
  }
}

TEST_F(SendTest, CarrierLossWhileWaitingPausesAndAborts) {
  ASSERT_TRUE(Send("Na"));
  h.TakeSent();
  h.line.SetCarrier(false);
  EXPECT_FALSE(b().AwaitAck());
  EXPECT_EQ(b().errorCode, kErrAborted);
  // Without a carrier neither ENQs nor a failure packet are sent, in contrast to the Esc case.
  EXPECT_EQ(h.TakeSent(), "");
}

TEST_F(SendTest, FailurePacketStartsAFreshWindowAndWaitsForItsAck) {
  b().sendWindow = 2;
  ASSERT_TRUE(Send("Na"));
  h.TakeSent();
  h.HostSends(Ack(2));
  // This call sends and waits by itself, so Ack(2) had to be queued first. The unacknowledged
  // packet 1 is dropped: the failure packet takes slot 0 but still goes out as number 2, with 'F'
  // put before the text.
  b().SendFailurePacket("EWrite failure");
  EXPECT_TRUE(b().aborting);
  EXPECT_EQ(b().outstanding, 0);
  const auto units = ParseUnits(h.TakeSent(), false);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].seq, 2);
  EXPECT_EQ(units[0].data, "FEWrite failure");
  EXPECT_EQ(b().sendSlot[0].data[0], 'F');
}

TEST_F(SendTest, WhileAbortingAHostPacketIsSkippedAndTheWaitGoesOn) {
  b().aborting = true;
  ASSERT_TRUE(Send("FAAborted"));
  h.TakeSent();
  host.crc = false;
  // When not aborting, packet 2 would count as the ack for packet 1. Here it is dropped, and
  // Ack(1) is needed to end the wait.
  h.HostSends(host.Packet(2, "Nlate data") + Ack(1));
  EXPECT_TRUE(b().AwaitAck());
  EXPECT_FALSE(b().packetPending);
}

TEST_F(SendTest, AbortingWaitsGiveUpAfterFourErrors) {
  b().aborting = true;
  ASSERT_TRUE(Send("FAAborted"));
  const pc::Nanos start = Now();
  EXPECT_FALSE(b().AwaitAck());
  EXPECT_EQ(b().errorCode, kErrFailure);
  // Reads of 10 seconds: four time-outs and three resyncs.
  EXPECT_LE(Now() - start, 8 * 10 * kSecond + kSecond);
}

TEST_F(SendTest, AnswerEnquiryResetsToPlainBAndSendsTheFiveBytes) {
  // These fields are first moved away from the values checked below, so that a reset left out
  // would show.
  b().bPlusActive = b().useCrc = true;
  b().packetSize = 1024;
  b().sendWindow = 2;
  b().seqNum = 6;
  b().aborting = true;
  b().AddQuoteSet(FullQuoteSet);
  b().AnswerEnquiry();
  // The literal is split because "\x100" would read as a single hex escape.
  EXPECT_EQ(h.TakeSent(), std::string("\x10++\x10" "0"));
  EXPECT_FALSE(b().bPlusActive);
  EXPECT_FALSE(b().useCrc);
  EXPECT_FALSE(b().aborting);
  EXPECT_EQ(b().packetSize, 512);
  EXPECT_EQ(b().sendWindow, 1);
  EXPECT_EQ(b().seqNum, 0);
  EXPECT_FALSE(b().quoteTable.Marked(0x01));
  EXPECT_TRUE(b().quoteTable.Marked(0x10));
  EXPECT_EQ(stats().charsSent, 0);  // not counted
}

TEST_F(SendTest, EnquiryThroughTheMainLoop) {
  h.HostSends(std::string(1, kEnq));
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_EQ(h.TakeSent(), std::string("\x10++\x10" "0"));
}

TEST_F(SendTest, ResetTransferChoosesBlockSizeAndUpdateIntervalByBaud) {
  // The interval is a tenth of the baud rate, for example 240 at 2400, and 1 when the rate is 0.
  // The block size matches baud / 300 up to a ceiling of 8, and rate 0 gets the 8 as well.
  const std::pair<std::uint16_t, std::pair<int, int>> cases[] = {
      {300, {1, 30}}, {1200, {4, 120}}, {2400, {8, 240}}, {9600, {8, 960}}, {0, {8, 1}}};
  for (const auto& [baud, expected] : cases) {
    h.app->settings.baud = baud;
    b().ResetTransfer();
    EXPECT_EQ(b().ourBlockSize, expected.first) << baud;
    EXPECT_EQ(stats().updateInterval, expected.second) << baud;
  }
}

TEST_F(SendTest, LineCountersAreDrawnEveryUpdateInterval) {
  w().OpenTransferWindow();
  // ResetTransfer derives the interval from the baud rate, so the rate must be set first. At 300
  // baud that is 30 bytes: 29 draw nothing and the 30th brings up the count.
  h.app->settings.baud = 300;
  b().ResetTransfer();
  h.HostSends(std::string(29, 'x'));
  for (int i = 0; i < 29; ++i) ASSERT_TRUE(b().ReadLineByte());
  EXPECT_EQ(Trim(FieldText(FieldPortRead)), "");
  h.HostSends("x");
  ASSERT_TRUE(b().ReadLineByte());
  EXPECT_EQ(FieldText(FieldPortRead), "      30");
}

}  // namespace
}  // namespace vanto::test

namespace vanto::test {
namespace {

// Starts the clock ten seconds before midnight, so that a twenty-second delay crosses it.
HarnessOptions NearMidnight() {
  HarnessOptions o;
  o.machine.start_seconds = 24 * 3600 - 10;
  return o;
}

class MidnightTest : public BPlusFixture {
 protected:
  MidnightTest() : BPlusFixture(NearMidnight()) {}
};

TEST_F(MidnightTest, TheTransferTimerRunsOnAcrossMidnight) {
  b().StartTransferTimer();
  h.machine->Delay(20 * 1000);
  // About ten seconds have passed since midnight, some 182 ticks at 18.2 a second. A plain
  // difference from the starting tick would be negative, so the timer must allow for the wrap.
  EXPECT_LT(h.machine->TickCount(), 18u * 20);  // the day counter started again
  const std::int32_t t = b().TransferSeconds();
  EXPECT_GE(t, 19);
  EXPECT_LE(t, 20);
}

}  // namespace
}  // namespace vanto::test
