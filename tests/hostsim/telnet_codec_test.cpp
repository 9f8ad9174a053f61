// The service's telnet, byte by byte: what it takes out of the input, what
// it answers, and what it sends.
#include "hostsim/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace hostsim {
namespace {

using namespace telnet;
using Typing = TelnetCodec::Typing;

constexpr std::uint8_t kTerminalType = 24, kWindowSize = 31, kLineMode = 34;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// What the host says as the call opens.
const std::string kOffers = Bytes({kIac, kWill, kOptEcho, kIac, kWill, kOptSuppressGoAhead});
// What a telnet client answers to them.
const std::string kAgreed = Bytes({kIac, kDo, kOptEcho, kIac, kDo, kOptSuppressGoAhead});

// A step of a case: bytes from the peer, or the session asking for a way
// of typing.
using Step = std::variant<std::string, Typing>;

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::string data;     // what the session gets
  std::string answers;  // what goes back after the offers
  bool host_echoes = true;
  bool peer_binary = false;
};

class ServiceTelnetReceive : public ::testing::TestWithParam<Case> {};

TEST_P(ServiceTelnetReceive, TakesDataOutAndAnswersOnce) {
  const Case& c = GetParam();
  TelnetCodec codec;
  std::string opening, data, answers;
  codec.Begin(opening);
  EXPECT_EQ(opening, kOffers);
  for (const Step& step : c.steps) {
    if (const Typing* typing = std::get_if<Typing>(&step)) {
      codec.SetTyping(*typing, answers);
      continue;
    }
    for (char b : std::get<std::string>(step))
      codec.Receive(static_cast<std::uint8_t>(b), data, answers);
  }
  EXPECT_EQ(data, c.data);
  EXPECT_EQ(answers, c.answers);
  EXPECT_EQ(codec.host_echoes(), c.host_echoes);
  EXPECT_EQ(codec.peer_binary(), c.peer_binary);
}

const Typing kEdits = Typing::kCallerEdits;
const Typing kEchoes = Typing::kHostEchoes;

INSTANTIATE_TEST_SUITE_P(
    Table, ServiceTelnetReceive,
    ::testing::Values(
        Case{"TextPasses", {std::string("User\r\n")}, "User\r\n", ""},
        Case{"CrNulIsCr", {Bytes({'a', '\r', 0, 'b'})}, "a\rb", ""},
        Case{"NulNotAfterCrStays", {Bytes({0, 'a', 0})}, Bytes({0, 'a', 0}), ""},
        Case{"DoubledIacIsOneByte", {Bytes({'a', kIac}), Bytes({kIac, 'b'})},
             Bytes({'a', kIac, 'b'}), ""},
        // The client's answers to the offers are not answered again.
        Case{"OffersAgreed", {kAgreed, "x"}, "x", ""},
        Case{"EchoRefused", {Bytes({kIac, kDont, kOptEcho, kIac, kDo, kOptSuppressGoAhead})}, "",
             "", false},
        Case{"ClientOptionsRefused",
             {Bytes({kIac, kWill, kTerminalType, kIac, kWill, kWindowSize, kIac, kWill, kLineMode,
                     kIac, kDo, kTerminalType})},
             "",
             Bytes({kIac, kDont, kTerminalType, kIac, kDont, kWindowSize, kIac, kDont, kLineMode,
                    kIac, kWont, kTerminalType})},
        Case{"ClientMayNotEcho", {Bytes({kIac, kWill, kOptEcho})}, "",
             Bytes({kIac, kDont, kOptEcho})},
        Case{"ClientGoesWithoutGoAheads", {Bytes({kIac, kWill, kOptSuppressGoAhead})}, "",
             Bytes({kIac, kDo, kOptSuppressGoAhead})},
        // Binary both ways when asked; then CR NUL is two data bytes.
        Case{"BinaryWhenAsked",
             {Bytes({kIac, kWill, kOptBinary, kIac, kDo, kOptBinary, kIac, kWill, kOptBinary}),
              Bytes({'\r', 0, kIac, kIac})},
             Bytes({'\r', 0, kIac}), Bytes({kIac, kDo, kOptBinary, kIac, kWill, kOptBinary}), true,
             true},
        Case{"WithdrawnOptionAcknowledgedOnce",
             {Bytes({kIac, kWill, kOptBinary, kIac, kWont, kOptBinary, kIac, kWont, kOptBinary}),
              Bytes({kIac, kDont, kTerminalType})},
             "", Bytes({kIac, kDo, kOptBinary, kIac, kDont, kOptBinary})},
        Case{"SubnegotiationSkipped",
             {Bytes({'<', kIac, kSb, kWindowSize, 0, 80, 0, 24, kIac, kIac}),
              Bytes({'x', kIac, kSe, '>'})},
             "<>", ""},
        Case{"CommandsWithNothingToDo",
             {Bytes({kIac, kNop, 'a', kIac, kGoAhead, kIac, kInterrupt, kIac, kBreak, kIac,
                     kAbortOutput, kIac, kDataMark, kIac, kEraseLine, 'b'})},
             "ab", ""},
        Case{"EraseCharacterRubsOut", {Bytes({'a', kIac, kEraseChar})}, "a\b", ""},
        Case{"AreYouThereAnswered", {Bytes({kIac, kAreYouThere})}, "", "\r\n[Yes]\r\n"},
        // The conference lets the client edit the line; the host takes its
        // echo back afterwards.
        Case{"CallerEditsAndBack",
             {kAgreed, kEdits, Bytes({kIac, kDont, kOptEcho, kIac, kDont, kOptSuppressGoAhead}),
              kEdits, "hi\r\n", kEchoes, kAgreed},
             "hi\r\n",
             Bytes({kIac, kWont, kOptEcho, kIac, kWont, kOptSuppressGoAhead, kIac, kWill, kOptEcho,
                    kIac, kWill, kOptSuppressGoAhead})},
        Case{"WhileTheCallerEditsTheHostDoesNotEcho",
             {kAgreed, kEdits, Bytes({kIac, kDont, kOptEcho, kIac, kDo, kOptEcho})}, "",
             Bytes({kIac, kWont, kOptEcho, kIac, kWont, kOptSuppressGoAhead, kIac, kWont,
                    kOptEcho}),
             false},
        // Asked to echo while the client has not yet agreed to stop: it
        // ends on, answered once.
        Case{"ChangedMindBeforeTheAnswer",
             {kAgreed, kEdits, kEchoes, Bytes({kIac, kDont, kOptEcho, kIac, kDo, kOptEcho})}, "",
             Bytes({kIac, kWont, kOptEcho, kIac, kWont, kOptSuppressGoAhead, kIac, kWill, kOptEcho,
                    kIac, kWill, kOptSuppressGoAhead, kIac, kWill, kOptEcho})}),
    [](const auto& info) { return std::string(info.param.name); });

struct SendCase {
  const char* name;
  std::string data;
  bool binary;  // the client has asked for binary from the host
  std::string wire;
};

class ServiceTelnetSend : public ::testing::TestWithParam<SendCase> {};

TEST_P(ServiceTelnetSend, DoublesIacAndKeepsCrAlone) {
  const SendCase& c = GetParam();
  TelnetCodec codec;
  std::string ignored;
  codec.Begin(ignored);
  if (c.binary) {
    for (char b : Bytes({kIac, kDo, kOptBinary})) codec.Receive(static_cast<std::uint8_t>(b), ignored, ignored);
    ASSERT_TRUE(codec.our_binary());
  }
  std::string wire;
  codec.Send(c.data, wire);
  EXPECT_EQ(wire, c.wire);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServiceTelnetSend,
    ::testing::Values(SendCase{"LineEndsPass", "a\r\nb\r\n", false, "a\r\nb\r\n"},
                      SendCase{"LoneCrGetsNul", "a\rb", false, Bytes({'a', '\r', 0, 'b'})},
                      SendCase{"CrAtTheEndGetsNul", "a\r", false, Bytes({'a', '\r', 0})},
                      SendCase{"IacDoubled", Bytes({'G', kIac, 0, kIac}), false,
                               Bytes({'G', kIac, kIac, 0, kIac, kIac})},
                      SendCase{"BinaryKeepsCrAlone", Bytes({'\r', 'x', kIac, '\r'}), true,
                               Bytes({'\r', 'x', kIac, kIac, '\r'})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hostsim
