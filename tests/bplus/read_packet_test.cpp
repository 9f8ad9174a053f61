// Receiving packets: the ReadPacket machine, its quiet variant, the abort
// watch and the give-up rules.
#include <functional>

#include "bplus_fixture.h"

namespace vanto::test {
namespace {

using pc::kSecond;

// One run of ReadPacket: the bytes waiting on the line, and the result, answers and message they
// must lead to.
struct ReadCase {
  const char* name;
  bool bPlus;  // B Plus with CRC agreed
  // A function rather than a string, because the framing depends on the check method, which the
  // test body sets just before calling it.
  std::function<std::string(const HostFraming&)> line;
  bool ok;
  std::uint8_t errorCode;
  std::string sent;      // what VANTO answered
  std::string data;      // rxBuffer on success
  int seqNum;            // afterwards
  std::string message;   // left on the message line
  bool noRetry = false;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadPacketTable : public BPlusFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadPacketTable, FollowsTheStateTable) {
  const ReadCase& c = GetParam();
  w().OpenTransferWindow();
  b().ResetTransfer();
  // Set after the reset, so that it holds whatever the reset clears. The host's framing on the
  // next line has to agree with it, or even good packets would fail the check.
  if (c.bPlus) b().bPlusActive = b().useCrc = true;
  host.crc = c.bPlus;
  h.HostSends(c.line(host));
  const bool ok = b().ReadPacket(false, c.noRetry);
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(b().errorCode, c.errorCode);
  EXPECT_EQ(h.TakeSent(), c.sent);
  if (c.ok) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b().rxBuffer.data()), b().rxLength), c.data);
    // Repeats, bad copies and packets out of order that came before are not counted, just the one
    // accepted.
    EXPECT_EQ(stats().packetsReceived, 1);
  }
  EXPECT_EQ(b().seqNum, c.seqNum);
  EXPECT_EQ(Message(), c.message);
}

// A string and not a char, so that adding two of them joins them instead of summing their codes.
const std::string kNakByte(1, kNak);

// Each case starts with 0 as the last number accepted. Packet 1 is therefore the next one, 0 a
// repeat that is acknowledged again, and 2 too far ahead, dropped without an answer.
INSTANTIATE_TEST_SUITE_P(
    Transitions, ReadPacketTable,
    ::testing::Values(
        ReadCase{"Accepted", false, [](auto& f) { return "noise" + f.Packet(1, "Nhello"); }, true, 0,
                 "", "Nhello", 1, ""},
        ReadCase{"AcceptedWithCrc", true, [](auto& f) { return f.Packet(1, "Nhello"); }, true, 0, "",
                 "Nhello", 1, ""},
        ReadCase{"QuotedBytesDecoded", false,
                 [](auto&) {
                   // DLE '1', DLE 'q' and a quoted ETX are data; checksum by hand.
                   const std::string covered = std::string("1N\x11\x91\x03") + kEtx;
                   // DLE '1' decodes to 0x11 and DLE 'q' to 0x91: the low five bits are kept, and
                   // a letter from 0x60 up adds 0x80. The checksum covers the digit, the decoded
                   // data and the closing ETX, not the DLEs used for quoting.
                   return std::string("\x10" "B1N\x10" "1\x10q\x10" "C\x03") +
                          static_cast<char>(RefChecksum(covered));
                 },
                 true, 0, "", "N\x11\x91\x03", 1, ""},
        ReadCase{"RepeatIsAcknowledgedAgainAndSkipped", false,
                 [](auto& f) { return f.Packet(0, "Nold") + f.Packet(1, "Nnew"); }, true, 0,
                 Ack(0), "Nnew", 1, ""},
        ReadCase{"TwoAheadIsDroppedWithoutNak", false,
                 [](auto& f) { return f.Packet(2, "Nfar") + f.Packet(1, "Nnext"); }, true, 0, "",
                 "Nnext", 1, "Packet Out of Sequence"},
        ReadCase{"EnquiryIsAnsweredWithTheLastAck", false,
                 [](auto& f) { return std::string(1, kEnq) + f.Packet(1, "Nx"); }, true, 0, Ack(0),
                 "Nx", 1, ""},
        ReadCase{"WackKeepsWaiting", false, [](auto& f) { return "\x10;" + f.Packet(1, "Nx"); },
                 true, 0, "", "Nx", 1, ""},
        ReadCase{"FailurePacketWhateverItsNumber", false,
                 [](auto& f) { return f.Packet(7, "FCHost gave up"); }, true, 0, "",
                 "FCHost gave up", 7, ""},
        ReadCase{"BadCheckIsNakedThenResent", false,
                 [](auto& f) { return f.BadPacket(1, "Nx") + f.Packet(1, "Nx"); }, true, 0, kNakByte,
                 "Nx", 1, "CRC/Checksum Error"},
        ReadCase{"PlainBNaksEveryBadCopy", false,
                 [](auto& f) { return f.BadPacket(1, "Nx") + f.BadPacket(1, "Nx") + f.Packet(1, "Nx"); },
                 true, 0, kNakByte + kNakByte, "Nx", 1, "CRC/Checksum Error"},
        ReadCase{"BPlusNaksOncePerPacket", true,
                 [](auto& f) { return f.BadPacket(1, "Nx") + f.BadPacket(1, "Nx") + f.Packet(1, "Nx"); },
                 true, 0, kNakByte, "Nx", 1, "CRC/Checksum Error"},
        ReadCase{"ChecksumFramingFailsTheCrc", true,
                 [](auto&) {
                   // Frames with a checksum although the CRC is agreed. The second copy supplies
                   // the further check byte the CRC needs, so the read fails on the check and not
                   // on a time-out.
                   HostFraming plain;
                   return plain.Packet(1, "Nx") + plain.Packet(1, "Nx");
                 },
                 false, 1, "", "", 0, "CRC/Checksum Error", true},
        ReadCase{"NoRetryGivesUpAtTheFirstError", false,
                 [](auto& f) { return f.BadPacket(1, "Nx"); }, false, 1, "", "", 0,
                 "CRC/Checksum Error", true},
        ReadCase{"EleventhErrorEndsWithFailure", false,
                 [](auto& f) {
                   std::string s;
                   // Ten bad copies are each answered with a NAK; the eleventh ends the read
                   // without one, and the good packet behind it is not accepted.
                   for (int i = 0; i < 11; ++i) s += f.BadPacket(1, "Nx");
                   return s + f.Packet(1, "Nx");
                 },
                 false, 1, std::string(10, kNak), "", 0, "CRC/Checksum Error"},
        ReadCase{"OverlongPacketCountsAsBadCheck", false,
                 [](auto& f) {
                   // With the N this makes 1101 data bytes, more than the largest packet size of
                   // 1024. The packet's own check is correct, so the NAK comes from its length.
                   std::string big = "N" + std::string(1100, 'z');
                   return f.Packet(1, big) + f.Packet(1, "Nok");
                 },
                 true, 0, kNakByte, "Nok", 1, "CRC/Checksum Error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BPlusFixture, ASilentLineEndsAfterElevenTimeoutsOfThirtySeconds) {
  w().OpenTransferWindow();
  b().ResetTransfer();
  // Measured on the simulated world's clock, which is also what the read's time-outs run on.
  const pc::Nanos start = Now();
  EXPECT_FALSE(b().ReadPacket(false, false));
  EXPECT_EQ(b().errorCode, kErrTimeout);
  // The last of the eleven time-outs gives up instead of asking again, so NAKs and counted errors
  // both stop at ten.
  EXPECT_EQ(h.TakeSent(), std::string(10, kNak));
  const pc::Nanos took = Now() - start;
  EXPECT_GE(took, 330 * kSecond);
  EXPECT_LT(took, 335 * kSecond);
  EXPECT_EQ(Message(), "Receive Timeout");
  EXPECT_EQ(stats().receiveErrors, 10);
}

TEST_F(BPlusFixture, EscSendsTheFailurePacketAndEndsAborted) {
  w().OpenTransferWindow();
  b().ResetTransfer();
  PressKey(pc::key::kEsc);
  // The failure packet takes the number after the last accepted one, 0 + 1. Without this queued
  // answer the program would keep trying to deliver it.
  h.HostSends(Ack(1));  // the host takes our failure packet
  EXPECT_FALSE(b().ReadPacket(false, false));
  EXPECT_EQ(b().errorCode, kErrAborted);
  EXPECT_TRUE(b().aborting);
  const auto units = ParseUnits(h.TakeSent(), false);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].kind, Unit::kPacket);
  EXPECT_TRUE(units[0].checkOk);
  EXPECT_EQ(units[0].seq, 1);
  EXPECT_EQ(units[0].data, "FAAborted by user");
  EXPECT_EQ(Message(), "Keyboard Abort requested - processing");
}

TEST_F(BPlusFixture, OtherKeysAreThrownAwayWhileWaiting) {
  b().ResetTransfer();
  PressKey(pc::key::Char('a'));
  h.HostSends(host.Packet(1, "Nx"));
  EXPECT_TRUE(b().ReadPacket(false, false));
  EXPECT_TRUE(h.machine->keyboard().empty());
  EXPECT_FALSE(b().aborting);
}

TEST_F(BPlusFixture, ThreeMoreEscPressesGiveUpOnAnUnansweredFailurePacket) {
  b().ResetTransfer();
  // The first Esc starts the abort and sends the failure packet. No acknowledgement is queued, so
  // the other three are spent on cutting the attempts short.
  for (int i = 0; i < 4; ++i) PressKey(pc::key::kEsc);
  const pc::Nanos start = Now();
  EXPECT_FALSE(b().ReadPacket(false, false));
  EXPECT_EQ(b().errorCode, kErrAborted);
  EXPECT_TRUE(b().abortRequested);
  // Each 1-second attempt looks at one key: three seconds and a few
  // failing reads, far below the 10-second reads of an aborting wait.
  EXPECT_LT(Now() - start, 10 * kSecond);
}

TEST_F(BPlusFixture, CarrierLossAbortsWithoutAFailurePacket) {
  w().OpenTransferWindow();
  b().ResetTransfer();
  h.line.SetCarrier(false);
  const pc::Nanos start = Now();
  EXPECT_FALSE(b().ReadPacket(false, false));
  // The message about the carrier is held for a moment; the quiet variant has no such pause.
  EXPECT_GE(Now() - start, 1500 * pc::kMillisecond);
  EXPECT_EQ(b().errorCode, kErrAborted);
  EXPECT_FALSE(b().aborting);
  // With the carrier gone nothing is sent, and aborting stays false, unlike after Esc.
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_EQ(Message(), "Carrier dropped - performing EOA");
}

TEST_F(BPlusFixture, WhileAbortingNothingIsAcknowledgedAndTheNumberStays) {
  b().ResetTransfer();
  b().aborting = true;
  // The enquiry and the repeat would each bring out Ack(0) in a normal read. Here both pass in
  // silence, and packet 1 is returned without moving seqNum on.
  h.HostSends(std::string(1, kEnq) + host.Packet(0, "Nrepeat") + host.Packet(1, "Nx"));
  EXPECT_TRUE(b().ReadPacket(false, false));
  EXPECT_EQ(h.TakeSent(), "");
  EXPECT_EQ(b().seqNum, 0);
}

TEST_F(BPlusFixture, APendingPacketIsReturnedWithoutReading) {
  b().ResetTransfer();
  b().rxBuffer[0] = 'N';
  b().rxLength = 1;
  // Nothing is queued on the line, so a call that read it in spite of this flag would run into
  // time-outs. The flag must be cleared, or the next call would return the same packet again.
  b().packetPending = true;
  EXPECT_TRUE(b().ReadPacket(false, false));
  EXPECT_FALSE(b().packetPending);
  EXPECT_EQ(b().rxLength, 1);
}

TEST_F(BPlusFixture, LeadAlreadySeenStartsAtTheSequenceDigitWithACleanBuffer) {
  b().ResetTransfer();
  // Stands for the remains of an earlier packet. Code that looks past the length of a short packet
  // must find zeros there, which the check on rxBuffer[1] confirms.
  b().rxBuffer.fill('x');
  const std::string packet = host.Packet(1, "T");
  h.HostSends(packet.substr(2));  // without DLE 'B'
  EXPECT_TRUE(b().ReadPacket(true, false));
  EXPECT_EQ(b().rxLength, 1);
  EXPECT_EQ(b().rxBuffer[1], 0);
}

TEST_F(BPlusFixture, QuietReadShowsNothingAndSoundsAfterEachNak) {
  w().OpenTransferWindow();
  b().ResetTransfer();
  // Drops tones sounded before this read, so that exactly one is left to check.
  h.machine->speaker().ClearRecord();
  h.HostSends(host.BadPacket(1, "Nx") + "\x10;" + host.Packet(1, "Nx"));
  EXPECT_TRUE(b().ReadPacketQuiet());
  EXPECT_EQ(h.TakeSent(), std::string(1, kNak));
  EXPECT_EQ(Message(), "");
  // The field on the screen stays blank although the error is counted in the statistics on the
  // next line.
  EXPECT_EQ(FieldText(FieldErrorsRead), "     ");
  EXPECT_EQ(stats().receiveErrors, 1);
  const auto& tones = h.machine->speaker().tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].hz, 200);
  EXPECT_NEAR(static_cast<double>(tones[0].end - tones[0].start), 200.0 * pc::kMillisecond,
              2.0 * pc::kMillisecond);
}

TEST_F(BPlusFixture, QuietReadIgnoresCarrierLossWithoutPausing) {
  b().ResetTransfer();
  h.line.SetCarrier(false);
  const pc::Nanos start = Now();
  EXPECT_FALSE(b().ReadPacketQuiet());
  EXPECT_EQ(b().errorCode, kErrAborted);
  // Compare the 1500 ms that ReadPacket takes for the same loss: the quiet variant ends with the
  // same error code but at once.
  EXPECT_LT(Now() - start, 100 * pc::kMillisecond);
}

TEST_F(BPlusFixture, ResumePendingRebasesTheTimerAtThePacketStart) {
  b().ResetTransfer();
  b().StartTransferTimer();
  b().resumePending = true;
  // Lets the timer run up 40 seconds before the packet arrives. Only a restart at the packet's
  // start can bring the reading down to a second or less, so time spent before a resumed transfer
  // is left out.
  h.machine->Delay(40 * 1000);
  h.HostSends(host.Packet(1, "Nx"));
  EXPECT_TRUE(b().ReadPacket(false, false));
  EXPECT_LE(b().TransferSeconds(), 1);
  // Two lead bytes, then the digit, the data, ETX and the check.
  EXPECT_EQ(stats().charsReceived, 2 + 1 + 2 + 1 + 1);
}

}  // namespace
}  // namespace vanto::test
