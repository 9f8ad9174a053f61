// Downloads and uploads of every size that meets a block boundary, in each
// way the protocol can run: plain B, and B Plus with the checksum or the
// CRC and one or two packets in flight.
#include <gtest/gtest.h>

#include "hostsim/bplus/codec.h"
#include "hostsim/sim_host_io.h"
#include "transfer_fixture.h"

namespace vanto::test {
namespace {

using hostsim::bplus::BPlusHost;

constexpr Mode kModes[] = {
    {"PlainB", true, 0, 1},        {"ChecksumOne", false, 0, 1}, {"ChecksumTwo", false, 0, 2},
    {"CrcOne", false, 1, 1},       {"CrcTwo", false, 1, 2},
};
constexpr std::size_t kSizes[] = {0, 1, 511, 512, 513, 100000};

struct Case {
  Mode mode;
  std::size_t size;
  bool upload;
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Mode& m : kModes)
    for (std::size_t s : kSizes)
      for (bool up : {false, true}) cases.push_back({m, s, up});
  return cases;
}

// Notes whether the terminal had sent more before the host acknowledged
// what it had: that is the terminal keeping two packets in flight.
class AheadProbe final : public hostsim::HostIo {
 public:
  AheadProbe(hostsim::HostIo& inner, pc::LoopbackLine& line) : inner_(inner), line_(line) {}
  int ReadByte(int timeout_ms) override { return inner_.ReadByte(timeout_ms); }
  void Write(std::string_view bytes) override {
    const bool ack = bytes.size() == 2 && bytes[0] == hostsim::bplus::kDle && bytes[1] >= '0' &&
                     bytes[1] <= '9';
    if (ack && line_.PeerReadable()) sent_ahead = true;
    inner_.Write(bytes);
  }
  void Sleep(int ms) override { inner_.Sleep(ms); }
  std::uint64_t NowMs() override { return inner_.NowMs(); }
  bool Connected() override { return inner_.Connected(); }
  void Hangup() override { inner_.Hangup(); }
  bool sent_ahead = false;

 private:
  hostsim::HostIo& inner_;
  pc::LoopbackLine& line_;
};

class SizesTest : public TransferTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SizesTest, ArrivesWholeInTheAgreedMode) {
  const Case& c = GetParam();
  const std::string contents = TestData(c.size, static_cast<std::uint32_t>(c.size + 7));
  const auto options = OptionsFor(c.mode);
  bool sent_ahead = false;
  if (c.upload) {
    h.WriteFile("DATA.BIN", contents);
    RunHost([&](hostsim::HostIo& io) {
      AheadProbe probe(io, h.line);
      report = BPlusHost(probe, options).Upload("DATA.BIN");
      sent_ahead = probe.sent_ahead;
    });
  } else {
    StartDownload("DATA.BIN", contents, options);
  }
  ASSERT_TRUE(Finish());
  EXPECT_EQ(final_message, "*** Transfer Complete ***");
  ASSERT_TRUE(report.ok()) << hostsim::bplus::OutcomeName(report.outcome) << " " << report.failure;
  if (c.upload)
    EXPECT_TRUE(report.data == contents) << "upload of " << c.size << " differs";
  else
    EXPECT_TRUE(h.ReadFile("DATA.BIN") == contents) << "download of " << c.size << " differs";

  // The mode both sides agreed on: VANTO offers CRC, 1024-byte blocks at
  // 9600 baud and two in flight, so the host's offer decides.
  EXPECT_EQ(report.bplus, !c.mode.plain_b);
  EXPECT_EQ(report.crc, c.mode.check == 1 && !c.mode.plain_b);
  EXPECT_EQ(report.block_bytes, c.mode.plain_b ? 512 : 1024);
  const int packets = static_cast<int>((c.size + report.block_bytes - 1) / report.block_bytes);
  const bool two = c.mode.window == 2 && !c.mode.plain_b;
  if (c.upload) {
    // With two in flight the end packet goes out behind the last data packet.
    EXPECT_EQ(sent_ahead, two && packets >= 1);
  } else {
    // File information, the data and the end: more than one packet always.
    EXPECT_EQ(report.stats.max_in_flight, two ? 2u : 1u);
  }
  EXPECT_EQ(report.stats.retransmissions, 0);
}

INSTANTIATE_TEST_SUITE_P(All, SizesTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.upload ? "Up" : "Down") +
                                  info.param.mode.name + std::to_string(info.param.size);
                         });

}  // namespace
}  // namespace vanto::test
