// Negotiating the transport parameters.
#include "bplus_fixture.h"

namespace vanto::test {
namespace {

using pc::kSecond;

class ParamsTest : public BPlusFixture {
 protected:
  // As if ReadPacket had just accepted the host's '+' packet numbered 1.
  void HostPacketRead(std::string_view data) {
    // The reset comes first so that it cannot undo the buffer, length and number set after it.
    b().ResetTransfer();
    std::copy(data.begin(), data.end(), b().rxBuffer.begin());
    b().rxLength = static_cast<int>(data.size());
    // With the host's packet numbered 1, the program's reply is packet 2, which is why these tests
    // queue Ack(2).
    b().seqNum = 1;
  }
};

// One offer from the host, the line speed it meets and the values both sides must end up with.
struct Offer {
  const char* name;
  std::uint16_t baud;
  std::string data;
  int packetSize;
  bool crc;
  int window;
  int resume;
};

void PrintTo(const Offer& o, std::ostream* os) { *os << o.name; }

class NegotiationTable : public ParamsTest, public ::testing::WithParamInterface<Offer> {};

TEST_P(NegotiationTable, AgreesOnWhatBothCanDo) {
  const Offer& o = GetParam();
  h.app->settings.baud = o.baud;
  HostPacketRead(o.data);
  // Queued in advance, because ProcessParams sends its reply and waits for the acknowledgement
  // within the same call.
  h.HostSends(Ack(2));
  params().ProcessParams();
  EXPECT_TRUE(b().bPlusActive);
  EXPECT_EQ(b().packetSize, o.packetSize);
  EXPECT_EQ(b().useCrc, o.crc);
  EXPECT_EQ(b().sendWindow, o.window);
  EXPECT_EQ(b().agreedResume, o.resume);
}

// The packet size is the smaller of the host's block times 128 and a limit set by the speed: block
// 8 offers 1024, cut to 512 at 1200 baud and 128 at 300, while block 2 gives 256 even at 9600.
// Window offers of 1 and 2 both give 2, and a resume of 7 comes down to 1.
INSTANTIATE_TEST_SUITE_P(
    Offers, NegotiationTable,
    ::testing::Values(Offer{"At2400AllOfIt", 2400, HostParams(1, 8, 1, 1), 1024, true, 2, 1},
                      Offer{"At1200", 1200, HostParams(1, 8, 1, 1), 512, true, 2, 1},
                      Offer{"At300", 300, HostParams(1, 8, 1, 1), 128, true, 2, 1},
                      Offer{"SmallerHostBlock", 9600, HostParams(1, 2, 1, 0), 256, true, 2, 0},
                      Offer{"BlockZeroMeans512", 2400, HostParams(0, 0, 0, 0), 512, false, 1, 0},
                      Offer{"CheckMethodTwoStillCrc", 2400, HostParams(2, 8, 2, 7), 1024, true, 2, 1},
                      Offer{"ShortPacketReadsZeros", 2400, std::string("+\x01\x01\x04"), 512, false, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParamsTest, OurReplyGoesOutFullyQuotedWithTheChecksum) {
  h.app->settings.baud = 2400;
  HostPacketRead(HostParams(1, 8, 1, 1));
  h.HostSends(Ack(2));
  params().ProcessParams();
  const std::string wire = h.TakeSent();
  // Each control byte travels as DLE and the letter 0x40 above it: 8 as H, 0x14 as T, 0 as @. 0xD4
  // is no control byte and goes out bare. The literals are split because "\x10A" would be read as
  // one longer hex escape.
  const std::string expected_start =
      std::string("\x10" "B2+\x10" "A\x10" "A\x10" "H\x10" "A\x10" "A\x10@") +
      "\x10T\x10@\xD4\x10@\x10@\x10@\x10@\x10@" + "\x10" "A\x10@\x10" "A\x03";
  EXPECT_EQ(wire.substr(0, expected_start.size()), expected_start);
  // Read with a checksum even though the reply itself offers the CRC; the new check does not apply
  // to this packet yet.
  const auto units = ParseUnits(wire, false);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_TRUE(units[0].checkOk);
  const std::string ours = HostParams(1, 8, 1, 1);
  EXPECT_EQ(units[0].data, ours);
}

TEST_F(ParamsTest, QuotingBecomesTheUnionOfBothSets) {
  // The set has one bit per control byte, highest bit first, four bytes for 0x00 to 0x1F and four
  // for 0x80 to 0x9F. The seventh byte covers 0x90 to 0x97, so 0x50 marks 0x91 and 0x93. DLE is
  // marked by the program's own set.
  HostPacketRead(HostParams(1, 8, 1, 1, {0, 0, 0, 0, 0, 0, 0x50, 0}));
  h.HostSends(Ack(2));
  params().ProcessParams();
  EXPECT_TRUE(b().quoteTable.Marked(0x91));
  EXPECT_TRUE(b().quoteTable.Marked(0x93));
  EXPECT_TRUE(b().quoteTable.Marked(0x10));
  EXPECT_FALSE(b().quoteTable.Marked(0x01));
}

TEST_F(ParamsTest, APacketWithoutAQuoteSetLeavesTheDefault) {
  HostPacketRead(HostParams(1, 8, 1, 1).substr(0, 10) );
  // The set starts at index 7, so this is its fifth byte, for 0x80 to 0x87. It lies beyond the
  // length of 10, and using it would mark those values.
  b().rxBuffer[11] = 0xFF;  // left over from an earlier packet
  h.HostSends(Ack(2));
  params().ProcessParams();
  for (int v = 0; v < 256; ++v) {
    const bool marked = v == 0x03 || v == 0x05 || v == 0x10 || v == 0x11 || v == 0x13 || v == 0x15;
    EXPECT_EQ(b().quoteTable.Marked(static_cast<std::uint8_t>(v)), marked) << v;
  }
}

TEST_F(ParamsTest, AnUnansweredReplyLeavesPlainBWithEverythingQuoted) {
  HostPacketRead(HostParams(1, 8, 1, 1));
  // No acknowledgement is queued, so the reply fails and the agreement must be dropped as a whole.
  params().ProcessParams();
  EXPECT_FALSE(b().bPlusActive);
  EXPECT_EQ(b().packetSize, 512);
  EXPECT_EQ(b().sendWindow, 1);
  EXPECT_TRUE(b().quoteTable.Marked(0x01));
  EXPECT_TRUE(b().quoteTable.Marked(0x9F));
}

TEST_F(ParamsTest, PictureStreamNegotiatesOnAPlusPacket) {
  // Begins with the B of the packet's lead, as if the DLE before it had already been read.
  h.HostSends("B" + host.Packet(1, HostParams(1, 8, 1, 1)).substr(2) + Ack(2));
  EXPECT_TRUE(params().NegotiatePictureStream());
  EXPECT_TRUE(b().bPlusActive);
  EXPECT_TRUE(b().useCrc);
}

TEST_F(ParamsTest, PictureStreamRefusesAnyOtherPacket) {
  h.HostSends("B" + host.Packet(1, "Ndata").substr(2) + Ack(2));
  EXPECT_FALSE(params().NegotiatePictureStream());
  EXPECT_EQ(b().errorCode, kErrFailure);
  const auto units = ParseUnits(h.TakeSent(), false);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].data, "FNUnknown Packet Type");
}

TEST_F(ParamsTest, PictureStreamGivesUpAtOnceOnNoiseOrWhileAborting) {
  h.HostSends("x");
  EXPECT_FALSE(params().NegotiatePictureStream());
  // Set after the first call, so that the second is refused for this reason although a proper '+'
  // packet is waiting. The final check covers both calls.
  b().aborting = true;
  h.HostSends("B" + host.Packet(1, HostParams(1, 8, 1, 1)).substr(2));
  EXPECT_FALSE(params().NegotiatePictureStream());
  EXPECT_FALSE(b().bPlusActive);
  EXPECT_EQ(h.TakeSent(), "");
}

}  // namespace
}  // namespace vanto::test
