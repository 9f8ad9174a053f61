// Transfers over a noisy line: seeded bit flips, lost and doubled bytes in
// both directions.  With the CRC no transfer may end reporting success with
// a file that differs from the original; with the 8-bit checksum the same
// run is a measurement, since such a check cannot catch every corruption.
#include <gtest/gtest.h>

#include <cstdio>

#include "hostsim/bplus/fault_io.h"
#include "transfer_fixture.h"

namespace vanto::test {
namespace {

using hostsim::bplus::BPlusHost;

struct Tally {
  int completed = 0;       // both sides report success, the copy is exact
  int failed_cleanly = 0;  // a failure reported, nothing wrong taken for right
  int corrupt = 0;         // a side reports success with a copy that differs
  int corrupt_crc = 0;     // of those: runs that had agreed on the CRC
  int disagreed = 0;       // of the clean failures: one side reported success
  int crc_runs = 0;        // runs whose parameter exchange agreed on the CRC
  std::uint64_t hits = 0;  // bytes flipped, lost or doubled
};

enum class Verdict { kCompleted, kFailedCleanly, kCorrupt };

// One transfer on a fresh VANTO; `check` is the host's check method.
Verdict NoisyTransfer(std::uint32_t seed, std::uint8_t check, Tally& tally) {
  VantoHarness h;
  h.Start();
  const bool upload = seed % 2 == 1;
  const std::string original = TestData(700 + (seed * 977) % 4500, seed + 100 * check);
  hostsim::bplus::HostOptions options;
  options.params.check_method = check;
  options.params.window_send = options.params.window_receive = (seed / 2) % 2;
  options.linger_ms = 0;  // lingered below, after the verdict is kept
  hostsim::bplus::FaultPlan plan;
  plan.noise_seed = seed * 7919ull + check;
  plan.noise_rate = 1.0 / (500 + (seed % 8) * 1000);
  if (upload) h.WriteFile("NOISY.BIN", original);

  hostsim::bplus::TransferReport report;
  bool host_ended = false;
  h.world.AddPeer("host", [&](pc::SimPeer& peer) {
    hostsim::SimHostIo io(peer, h.line);
    hostsim::bplus::FaultyHostIo faulty(io, plan);
    BPlusHost host(faulty, options);
    report = upload ? host.Upload("NOISY.BIN") : host.Download("NOISY.BIN", original);
    tally.hits += faulty.stats().flipped + faulty.stats().dropped + faulty.stats().doubled;
    host_ended = true;
    // The terminal may still be waiting for the last acknowledgement.
    host.link().Linger(40000);
  });

  bool terminal_complete = false;
  pc::Nanos next_look = 0;
  std::string screen;
  bool hit = false;
  const auto look = [&] {
    if (hit || h.world.now() < next_look) return hit;
    next_look = h.world.now() + 20 * pc::kMillisecond;
    screen = ScreenText(*h.machine);
    const bool window = screen.find("Transfer in Progress") != std::string::npos;
    return hit = screen.find("Press any key:") != std::string::npos ||
           screen.find("Retain partial file?") != std::string::npos ||
           screen.find("[Y/N]") != std::string::npos || (host_ended && !window);
  };
  for (int step = 0; step < 20; ++step) {
    hit = false;
    if (!h.RunUntil(look, 3600 * pc::kSecond)) break;
    if (screen.find("Press any key:") != std::string::npos) {
      if (screen.find("*** Transfer Complete ***") != std::string::npos) terminal_complete = true;
      h.Key(pc::key::kEnter);
      h.RunUntil([&] { return !ScreenHas(h, "Press any key:"); }, 10 * pc::kSecond);
    } else if (screen.find("Retain partial file?") != std::string::npos) {
      h.TypeText("y");
      h.RunUntil([&] { return !ScreenHas(h, "Retain partial file?"); }, 10 * pc::kSecond);
    } else if (screen.find("[Y/N]") != std::string::npos) {
      ADD_FAILURE() << "a fresh disk has nothing to resume: " << seed;
      break;
    } else {
      break;
    }
  }
  if (report.crc) ++tally.crc_runs;
  const std::string copy = upload ? report.data : h.ReadFile("NOISY.BIN");
  const bool host_complete = report.ok();
  const bool exact = copy == original;
  // The side that keeps the copy is the receiver: a sender's word is about
  // the other side's copy.
  const bool receiver_complete = upload ? host_complete : terminal_complete;
  if (receiver_complete && !exact) return Verdict::kCorrupt;
  if (terminal_complete && host_complete) return Verdict::kCompleted;
  if (terminal_complete || host_complete) ++tally.disagreed;
  return Verdict::kFailedCleanly;
}

Tally RunSet(std::uint8_t check, std::uint32_t first_seed, int runs) {
  Tally t;
  for (int i = 0; i < runs; ++i) {
    const std::uint32_t seed = first_seed + static_cast<std::uint32_t>(i);
    const int crc_before = t.crc_runs;
    switch (NoisyTransfer(seed, check, t)) {
      case Verdict::kCompleted: ++t.completed; break;
      case Verdict::kFailedCleanly: ++t.failed_cleanly; break;
      case Verdict::kCorrupt:
        ++t.corrupt;
        if (t.crc_runs > crc_before) ++t.corrupt_crc;
        std::printf("  seed %u: corrupt copy reported complete (%s)\n", seed,
                    t.crc_runs > crc_before ? "CRC" : "checksum");
        break;
    }
  }
  std::printf("%s: %d noisy transfers (%llu bytes hit): %d completed, %d failed cleanly "
              "(%d with one side reporting success), %d corrupt; %d agreed on the CRC\n",
              check ? "CRC" : "checksum", runs, static_cast<unsigned long long>(t.hits),
              t.completed, t.failed_cleanly, t.disagreed, t.corrupt, t.crc_runs);
  return t;
}

TEST(NoiseTest, CrcTransfersNeverEndWithAWrongFileReportedRight) {
  const Tally t = RunSet(1, 1, 500);
  EXPECT_EQ(t.corrupt_crc, 0);
  EXPECT_EQ(t.corrupt, 0) << "nor did a run whose parameters were lost to the noise";
  // Noise may cost a run its parameter exchange (it then goes on with the
  // checksum); most must really have used the CRC for this to test it.
  EXPECT_GT(t.crc_runs, 400);
  EXPECT_GT(t.completed, 250) << "the protocol recovers from most of the noise";
}

// The 8-bit checksum cannot catch every corruption, so a wrong copy
// reported right is counted, not failed; what must hold is that the host's
// offer was taken as made and that the protocol still recovers.
TEST(NoiseTest, ChecksumTransfersAreMeasured) {
  const Tally t = RunSet(0, 100001, 500);
  EXPECT_EQ(t.crc_runs, 0) << "the host offered the checksum";
  EXPECT_GT(t.completed, 250) << "the protocol recovers from most of the noise";
}

}  // namespace
}  // namespace vanto::test
