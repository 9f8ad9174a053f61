// The host's own parts: checks, quoting, the parameter packets and what is
// agreed from them, the resume request, and the line-fault wrappers.
#include <gtest/gtest.h>

#include "fake_io.h"
#include "hostsim/bplus/codec.h"
#include "hostsim/bplus/delay_io.h"
#include "hostsim/bplus/fault_io.h"
#include "hostsim/bplus/host.h"
#include "hostsim/bplus/params.h"

namespace vanto::test {
namespace {

using namespace hostsim::bplus;

// Built byte by byte because a string literal would end at the first zero, and the packets below
// are full of them.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(HostCodecTest, ChecksAndFramingOfTheExamplePacket) {
  const QuoteTable quote;
  // Sequence digit '1' and the single data byte 'N'.
  EXPECT_EQ(FramePacket(1, "N", false, quote), Bytes({0x10, 'B', '1', 'N', 0x03, 0x64}));
  // Both checks cover the digit, the data and the closing 0x03, but not the DLE B in front. The
  // one-byte check doubles the sum before each addition and folds the carry back in: 0x31, then
  // 0x62 + 0x4E = 0xB0, then 0x160 folded to 0x61, + 0x03 = 0x64. The CRC starts from 0xFFFF,
  // comes to 0x20A9 and is sent high byte first.
  EXPECT_EQ(FramePacket(1, "N", true, quote), Bytes({0x10, 'B', '1', 'N', 0x03, 0x20, 0xA9}));
  EXPECT_EQ(CrcOf("123456789"), 0x29B1);  // the catalogued check value
}

TEST(HostCodecTest, QuotingFollowsTheTable) {
  QuoteTable quote;
  const std::string framed = FramePacket(2, Bytes({0x13, 0x91, 0x10, 0x03}), false, quote);
  // Skips DLE, 'B' and the digit. A quoted byte becomes DLE and the byte plus 0x40, so 0x13 turns
  // into 'S'; 0x91 is not in the default table and passes as it is.
  EXPECT_EQ(framed.substr(3, 7), Bytes({0x10, 'S', 0x91, 0x10, 'P', 0x10, 'C'}));
  // Each bit stands for one control byte, the high bit first: four bytes for 0x00 to 0x1F, then
  // four for 0x80 to 0x9F. The seventh byte therefore starts at 0x90, and 0x50 sets its bits for
  // 0x91 and 0x93.
  quote.Add({0, 0, 0, 0, 0, 0, 0x50, 0});  // 0x91 and 0x93 as well
  EXPECT_EQ(FramePacket(2, Bytes({0x91, 0x93}), false, quote).substr(3, 4),
            Bytes({0x10, 'q', 0x10, 's'}));
  struct Case {
    std::uint8_t letter, byte;
  };
  // The low five bits give the control code, and letters from 0x60 up add 0x80: '1' (0x31) gives
  // 0x11, 'q' (0x71) gives 0x91.
  for (const Case& c : {Case{'1', 0x11}, Case{'q', 0x91}, Case{'S', 0x13}, Case{'@', 0x00},
                        Case{0x7F, 0x9F}})
    EXPECT_EQ(Unmask(c.letter), c.byte) << int(c.letter);
}

TEST(HostParamsTest, TheHostsPacketIsEighteenBytes) {
  HostParams host;
  host.block_size = 4;
  EXPECT_EQ(BuildParamsPacket(host), Bytes({'+', 1, 1, 4, 1, 0, 0, 0x14, 0, 0xD4, 0, 0, 0, 0, 0,
                                            1, 0, 1}));
}

TEST(HostParamsTest, AgreementTakesTheSmallerOfEachOffer) {
  struct Case {
    const char* what;
    std::string terminal;  // the terminal's '+' packet
    HostParams host;
    bool crc;
    int block;
    int window;
    bool resume, info;
  };
  HostParams plain_host;
  plain_host.window_send = 0;
  plain_host.check_method = 0;
  plain_host.download_resume = 0;
  // Values outside the usual range: a check method of 2 against the terminal's 1 still gives CRC,
  // and a block size of 0 is taken as 512 bytes.
  HostParams odd_host;
  odd_host.check_method = 2;
  odd_host.block_size = 0;
  // Index 2 is what the terminal can receive ahead, where 1 allows two packets in flight and 0
  // allows one. Index 3 is the block size in units of 128 bytes, so 8 gives 1024 and 4 gives 512.
  // Index 4 is the check method, and the quote set fills indexes 7 to 14.
  const std::string vanto = Bytes({'+', 1, 1, 8, 1, 1, 0, 0x14, 0, 0xD4, 0, 0, 0, 0, 0, 1, 0, 1});
  const std::string slow = Bytes({'+', 1, 0, 4, 0, 1, 0, 0x14, 0, 0xD4, 0, 0, 0, 0, 0, 0, 0, 0});
  // The ten-byte packet still holds window, block size and check method, so those are agreed in
  // full; resume and file information lie beyond its end and count as not offered.
  const Case cases[] = {
      {"both offer everything", vanto, HostParams{}, true, 1024, 2, true, true},
      {"a terminal that offers less", slow, HostParams{}, false, 512, 1, false, false},
      {"a host that offers less", vanto, plain_host, false, 1024, 1, false, true},
      {"block size 0 and check method 2", vanto, odd_host, true, 512, 2, true, true},
      {"a ten-byte packet", vanto.substr(0, 10), HostParams{}, true, 1024, 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Agreement a = Agree(c.host, ParseParamsPacket(c.terminal));
    EXPECT_TRUE(a.bplus);
    EXPECT_EQ(a.crc, c.crc);
    EXPECT_EQ(a.block_bytes, c.block);
    EXPECT_EQ(a.send_window, c.window);
    EXPECT_EQ(a.resume, c.resume);
    EXPECT_EQ(a.file_info, c.info);
  }
}

TEST(HostParamsTest, TheHostQuotesWhatEitherSideAskedFor) {
  std::string terminal = Bytes({'+', 1, 1, 8, 1, 1, 0, 0x14, 0, 0xD4, 0, 0, 0, 0x50, 0, 1, 0, 1});
  Agreement a = Agree(HostParams{}, ParseParamsPacket(terminal));
  // 0x14 marks 0x03 and 0x05, 0xD4 marks 0x10, 0x11, 0x13 and 0x15, and the terminal's 0x50 adds
  // 0x91 and 0x93. The unmarked neighbours would show a bit order read the wrong way round.
  for (int b : {0x03, 0x05, 0x10, 0x11, 0x13, 0x15, 0x91, 0x93}) EXPECT_TRUE(a.quote.Marked(b)) << b;
  for (int b : {0x00, 0x12, 0x90, 0x92}) EXPECT_FALSE(a.quote.Marked(b)) << b;
  // A packet too short to hold a quote set leaves the default.
  a = Agree(HostParams{}, ParseParamsPacket(terminal.substr(0, 13)));
  EXPECT_FALSE(a.quote.Marked(0x91));
  // Fourteen bytes hold all but the last byte of the set.
  a = Agree(HostParams{}, ParseParamsPacket(terminal.substr(0, 14)));
  EXPECT_TRUE(a.quote.Marked(0x91));
}

TEST(HostParsersTest, ResumeRequest) {
  struct Case {
    std::string packet;
    bool ok;
    std::uint64_t size;
    std::uint32_t crc;
  };
  // The size may go up to 4294967295 and the CRC up to 65535; one more in either is refused. The
  // blank after the CRC may be missing, but other text there is an error.
  const Case cases[] = {
      {"Tr1000 12345 ", true, 1000, 12345}, {"Tr0 65535 ", true, 0, 65535},
      {"Tr1000 12345", true, 1000, 12345},  {"Tr4294967295 1 ", true, 4294967295u, 1},
      {"Tr4294967296 1 ", false, 0, 0},     {"Tr1000 65536 ", false, 0, 0},
      {"Tr 1 ", false, 0, 0},               {"Tr1000", false, 0, 0},
      {"Tr1000 12 x", false, 0, 0},         {"TC1000 12 ", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    EXPECT_EQ(ParseResumeRequest(c.packet, size, crc), c.ok) << c.packet;
    if (c.ok) {
      EXPECT_EQ(size, c.size) << c.packet;
      EXPECT_EQ(crc, c.crc) << c.packet;
    }
  }
}

TEST(HostParsersTest, NoiseOption) {
  struct Case {
    const char* text;
    bool ok;
    std::uint64_t seed = 0;
    double rate = 0;
  };
  // The rate is a decimal or a fraction, so 1/500 gives 0.002. A rate above 1, a zero divisor and
  // a missing or non-numeric part are refused.
  for (const Case& c : {Case{"7:0.01", true, 7, 0.01}, Case{"7:1/500", true, 7, 0.002},
                        Case{"0:0", true, 0, 0}, Case{"7", false}, Case{":0.1", false},
                        Case{"x:0.1", false}, Case{"7:2", false}, Case{"7:1/0", false},
                        Case{"7:", false}}) {
    FaultPlan plan;
    EXPECT_EQ(ParseNoise(c.text, plan), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(plan.noise_seed, c.seed) << c.text;
      EXPECT_DOUBLE_EQ(plan.noise_rate, c.rate) << c.text;
    }
  }
}

// What the far end receives from a FaultyHostIo that writes `bytes`.
std::string ThroughNoise(const FaultPlan& plan, const std::string& bytes, FaultStats* stats) {
  FakeIo line;
  // A new wrapper for each call starts the random sequence from the seed again, which the
  // comparison of two runs depends on.
  FaultyHostIo faulty(line, plan);
  faulty.Write(bytes);
  if (stats) *stats = faulty.stats();
  return line.written;
}

TEST(HostFaultsTest, NoiseIsSeededAndHitsAtTheRateAsked) {
  const std::string data(20000, 'a');
  FaultPlan plan;
  plan.noise_seed = 42;
  plan.noise_rate = 0.01;
  FaultStats stats;
  const std::string once = ThroughNoise(plan, data, &stats);
  EXPECT_EQ(once, ThroughNoise(plan, data, nullptr)) << "the same seed, the same noise";
  plan.noise_seed = 43;
  EXPECT_NE(once, ThroughNoise(plan, data, nullptr));
  const std::uint64_t hits = stats.flipped + stats.dropped + stats.doubled;
  // 20000 bytes at a rate of 0.01 make about 200 hits. The margin of 50 is over three standard
  // deviations, and the fixed seed gives the same count on each run.
  EXPECT_GT(hits, 150u);
  EXPECT_LT(hits, 250u);
  EXPECT_GT(stats.flipped, 0u);
  EXPECT_GT(stats.dropped, 0u);
  EXPECT_GT(stats.doubled, 0u);
  // A flipped byte keeps the length, a dropped one takes one off and a doubled one adds one.
  EXPECT_EQ(once.size(), data.size() - stats.dropped + stats.doubled);
  plan.noise_rate = 0;
  EXPECT_EQ(ThroughNoise(plan, data, nullptr), data);
}

TEST(HostFaultsTest, NoiseHitsWhatTheHostReadsToo) {
  FakeIo line;
  std::string data(5000, 'b');
  line.Arrive(data, 0);
  FaultPlan plan;
  plan.noise_seed = 5;
  plan.noise_rate = 0.02;
  FaultyHostIo faulty(line, plan);
  std::string got;
  // Ends at the timeout once the line is empty. The length check below holds only if a dropped
  // byte does not itself look like a timeout.
  for (int b; (b = faulty.ReadByte(100)) >= 0;) got.push_back(static_cast<char>(b));
  EXPECT_NE(got, data);
  EXPECT_EQ(got.size(), data.size() - faulty.stats().dropped + faulty.stats().doubled);
}

TEST(HostFaultsTest, CarrierDropAndSilenceAfterSoManyBytes) {
  FaultPlan drop;
  drop.drop_after = 10;
  FakeIo line;
  line.Arrive("0123456789", 0);
  FaultyHostIo dropping(line, drop);
  dropping.Write("abcdef");
  // Both directions count towards the mark: six bytes written and four read make ten, and the line
  // is still up until the next byte is asked for.
  for (int i = 0; i < 4; ++i) EXPECT_GE(dropping.ReadByte(10), 0);
  EXPECT_TRUE(dropping.Connected());
  EXPECT_EQ(dropping.ReadByte(10), hostsim::kHangup) << "the eleventh byte";
  EXPECT_FALSE(line.Connected());
  EXPECT_EQ(line.written, "abcdef");

  // A write that crosses the mark: its start is on the line.
  FakeIo cut_line;
  FaultyHostIo cut(cut_line, drop);
  cut.Write("0123456789abc");
  EXPECT_EQ(cut_line.written, "0123456789");
  EXPECT_FALSE(cut.Connected());

  FaultPlan silence;
  silence.silent_after = 4;
  FakeIo quiet_line;
  quiet_line.Arrive("xyz", 0);
  FaultyHostIo quiet(quiet_line, silence);
  quiet.Write("abc");
  // Three bytes written and this one read reach the mark of four. After it, reads time out
  // although "yz" is waiting, and writes vanish, but the carrier stays.
  EXPECT_EQ(quiet.ReadByte(10), 'x');
  EXPECT_EQ(quiet.ReadByte(10), hostsim::kTimeout) << "heard by nobody";
  quiet.Write("def");
  EXPECT_EQ(quiet_line.written, "abc");
  EXPECT_TRUE(quiet.silent());
  EXPECT_TRUE(quiet.Connected());
}

TEST(HostDelayTest, EachWayTakesTheDelay) {
  FakeIo line;
  DelayedHostIo delayed(line, 150);
  line.Arrive("r", 20);
  delayed.Write("w");
  EXPECT_EQ(line.written, "") << "not on the line yet";
  EXPECT_EQ(delayed.ReadByte(1000), 'r');
  EXPECT_EQ(line.NowMs(), 170u) << "arrived at 20, handed on 150 ms later";
  EXPECT_EQ(line.written, "w") << "went out at 150 while waiting";
  // Written at 170, so due at 320. The 100 ms read ends at 270 with the byte still held back, and
  // Flush waits out the remaining 50 ms.
  delayed.Write("z");
  EXPECT_EQ(delayed.ReadByte(100), hostsim::kTimeout);
  EXPECT_EQ(line.written, "w");
  delayed.Flush();
  EXPECT_EQ(line.written, "wz");
  EXPECT_EQ(line.NowMs(), 320u);
}

}  // namespace
}  // namespace vanto::test
