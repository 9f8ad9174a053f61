/*
 * Checks a telnet codec from both sides: what it makes of bytes coming from a peer, and what it
 * puts on the wire. Received traffic is table-driven, each row feeding chunks to a fresh codec and
 * comparing the accumulated data and answers with the expected bytes. Separate tests cover the
 * opening offers, sending, and the end of input. Much turns on the start mode, since a detecting
 * codec passes bytes through raw until the peer opens with a negotiation.
 */
#include "host/lines/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_test_util.h"

namespace host {
namespace {

using namespace telnet;
using host::testing::Bytes;

// An option outside the codec's offers, so a DO for it draws WONT and a WILL draws DONT.
constexpr int kTerminalType = 24;

// What a codec that takes up telnet offers at once.
const std::string kOffers = Bytes({kIac, kWill, kOptBinary, kIac, kDo, kOptBinary, kIac, kWill,
                                   kOptSuppressGoAhead, kIac, kDo, kOptSuppressGoAhead});

struct Case {
  // Used as the parameterized test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  TelnetCodec::Start start;
  // Each element becomes one Receive call, so where a row splits its bytes is part of what it
  // tests.
  std::vector<std::string> chunks;  // as they arrive from the peer
  std::string data;                 // what the machine gets
  std::string answers;              // what goes back (the opening offers left out)
};

class TelnetReceive : public ::testing::TestWithParam<Case> {};

TEST_P(TelnetReceive, DeliversDataAndAnswers) {
  const Case& c = GetParam();
  TelnetCodec codec(c.start);
  std::vector<std::uint8_t> opening, data, answers;
  // The opening goes to its own vector, which keeps a kTelnet codec's offers out of the answers. A
  // kDetect codec makes its offers later, from Receive, so rows that switch to telnet do expect
  // kOffers.
  codec.Begin(opening);
  for (const std::string& chunk : c.chunks)
    codec.Receive(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size(), data,
                  answers);
  // Built from iterator ranges so that embedded NULs count in the comparison.
  EXPECT_EQ(std::string(data.begin(), data.end()), c.data);
  EXPECT_EQ(std::string(answers.begin(), answers.end()), c.answers);
}

// Detection rests on the first bytes from the peer: after a plain "x", a later IAC DO 1 is still
// data.
const auto W = TelnetCodec::Start::kDetect;
const auto T = TelnetCodec::Start::kTelnet;

// State must survive between chunks. In CrNulUnstuffedWithoutBinary, CR NUL CR LF NUL CR, then
// NUL, gives CR CR LF NUL CR: a NUL is dropped only straight after a CR, even across the split.
// Echo is one-sided: the peer's WILL is accepted once, its DO refused.
INSTANTIATE_TEST_SUITE_P(
    Table, TelnetReceive,
    ::testing::Values(
        Case{"RawPeerPassesEveryByte", W, {Bytes({'A', 0xFF, 0xFD, 0x00, '\r', 0x00})},
             Bytes({'A', 0xFF, 0xFD, 0x00, '\r', 0x00}), ""},
        Case{"RawPeerStaysRawAfterLaterIac", W, {"x", Bytes({kIac, kDo, 1})},
             Bytes({'x', kIac, kDo, 1}), ""},
        Case{"LeadingIacWithoutCommandIsData", W, {Bytes({kIac, kIac, 'B'})},
             Bytes({kIac, kIac, 'B'}), ""},
        // Detected telnet: our offers go out, the peer's DO BINARY is then
        // the answer to our WILL and is not answered again.
        Case{"NegotiationSwitchesToTelnet", W, {Bytes({kIac, kDo, kOptBinary}), "hi"}, "hi",
             kOffers},
        Case{"CommandSplitAcrossReads", W, {Bytes({kIac}), Bytes({kWill}), Bytes({3, 'z'})}, "z",
             kOffers},
        Case{"SubnegotiationFirstAlsoCounts", W, {Bytes({kIac, kSb, kTerminalType, 1, kIac, kSe})},
             "", kOffers},
        Case{"DoubledIacIsOneDataByte", T, {Bytes({'a', kIac, kIac, 'b', kIac}), Bytes({kIac})},
             Bytes({'a', 0xFF, 'b', 0xFF}), ""},
        Case{"OtherOptionsRefused", T,
             {Bytes({kIac, kDo, kTerminalType, kIac, kWill, kTerminalType, kIac, kDo, kOptEcho})},
             "", Bytes({kIac, kWont, kTerminalType, kIac, kDont, kTerminalType, kIac, kWont,
                        kOptEcho})},
        Case{"PeerMayEcho", T, {Bytes({kIac, kWill, kOptEcho, kIac, kWill, kOptEcho})}, "",
             Bytes({kIac, kDo, kOptEcho})},
        Case{"AgreedOptionsNotAnsweredAgain", T,
             {Bytes({kIac, kWill, kOptBinary, kIac, kDo, kOptBinary, kIac, kWill, kOptBinary})},
             "", ""},
        Case{"WithdrawnOptionAcknowledged", T,
             {Bytes({kIac, kWill, kOptBinary, kIac, kWont, kOptBinary, kIac, kWont, kOptBinary})},
             "", Bytes({kIac, kDont, kOptBinary})},
        Case{"RefusalOfOurOfferNotAnswered", T, {Bytes({kIac, kDont, kOptBinary})}, "", ""},
        Case{"SubnegotiationSkipped", T,
             {Bytes({'<', kIac, kSb, kTerminalType, 1, kIac, kIac, 'x'}), Bytes({kIac, kSe, '>'})},
             "<>", ""},
        Case{"OtherCommandsIgnored", T, {Bytes({'1', kIac, kNop, '2', kIac, 249, '3'})}, "123", ""},
        Case{"CrNulUnstuffedWithoutBinary", T, {Bytes({'\r', 0, '\r', '\n', 0, '\r'}), Bytes({0})},
             Bytes({'\r', '\r', '\n', 0, '\r'}), ""},
        Case{"CrNulKeptInBinary", T, {Bytes({kIac, kWill, kOptBinary, '\r', 0})},
             Bytes({'\r', 0}), ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(TelnetCodec, TelnetFromTheStartOffersBinaryAndGoAheadSuppression) {
  TelnetCodec codec(TelnetCodec::Start::kTelnet);
  std::vector<std::uint8_t> opening;
  codec.Begin(opening);
  EXPECT_EQ(std::string(opening.begin(), opening.end()), kOffers);
  EXPECT_TRUE(codec.speaking_telnet());

  std::vector<std::uint8_t> data, answers;
  // The DO settles our sending direction and the WILL the peer's, each tracked by its own flag.
  // Both reply to offers already made, so answering them again would be wrong.
  const std::string agree = Bytes({kIac, kDo, kOptBinary, kIac, kWill, kOptBinary});
  codec.Receive(reinterpret_cast<const std::uint8_t*>(agree.data()), agree.size(), data, answers);
  EXPECT_TRUE(codec.our_binary());
  EXPECT_TRUE(codec.peer_binary());
  EXPECT_TRUE(answers.empty());
}

TEST(TelnetCodec, WatchingCodecSaysNothingFirst) {
  TelnetCodec codec(TelnetCodec::Start::kDetect);
  std::vector<std::uint8_t> opening;
  codec.Begin(opening);
  EXPECT_TRUE(opening.empty());
  EXPECT_FALSE(codec.speaking_telnet());
}

// Bytes sent earlier do not settle detection, so the codec can still switch when the peer
// negotiates.
TEST(TelnetCodec, SendDoublesIacOnlyWhenSpeakingTelnet) {
  TelnetCodec raw(TelnetCodec::Start::kDetect);
  std::vector<std::uint8_t> wire;
  raw.Send(0xFF, wire);
  raw.Send('a', wire);
  EXPECT_EQ(wire, (std::vector<std::uint8_t>{0xFF, 'a'}));

  // The same codec once the peer has opened with a negotiation.
  std::vector<std::uint8_t> data, answers;
  const std::uint8_t will_sga[] = {kIac, kWill, kOptSuppressGoAhead};
  raw.Receive(will_sga, sizeof will_sga, data, answers);
  // Send appends, so the raw bytes must go before the telnet ones are compared.
  wire.clear();
  raw.Send(0xFF, wire);
  raw.Send('\r', wire);
  // Binary is not agreed yet: a CR is sent as CR NUL.
  EXPECT_EQ(wire, (std::vector<std::uint8_t>{0xFF, 0xFF, '\r', 0}));
}

// A first IAC may be the start of a command, so it is held until more arrives. Finish releases it
// as data; without that call the byte would be lost.
TEST(TelnetCodec, LoneIacHeldWhileWatchingIsDeliveredAtTheEnd) {
  TelnetCodec codec(TelnetCodec::Start::kDetect);
  std::vector<std::uint8_t> data, answers;
  const std::uint8_t iac = kIac;
  codec.Receive(&iac, 1, data, answers);
  EXPECT_TRUE(data.empty());
  codec.Finish(data);
  EXPECT_EQ(data, std::vector<std::uint8_t>{0xFF});
}

}  // namespace
}  // namespace host
