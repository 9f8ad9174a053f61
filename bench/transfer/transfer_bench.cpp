// B Plus between VANTO and the host simulator, measured in simulated time
// on a line paced at its speed (ten bits a byte).  Prints, for each case,
// the file bytes over the line bytes the sender put on the line (and over
// the line bytes both ways), and the file bytes per second as a share of
// what the line can carry.
//
//   transfer_bench [--size=BYTES]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostsim/bplus/delay_io.h"
#include "hostsim/bplus/host.h"
#include "hostsim/sim_host_io.h"
#include "vanto_harness.h"

namespace {

struct Case {
  const char* name;
  int baud;
  int one_way_ms;  // the line's delay each way: half the round trip
  int window;      // packets the host offers to keep in flight
  bool upload;
};

struct Result {
  bool ok = false;
  double seconds = 0;          // from the transfer packet to the end acknowledged
  std::uint64_t file_bytes = 0;
  std::uint64_t sender_bytes = 0;  // line bytes in the direction of the data
  std::uint64_t other_bytes = 0;   // acknowledgements and the like, the other way
  int block = 0;
  bool crc = false;
};

std::string RandomData(std::size_t n) {
  std::string s(n, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

Result Run(const Case& c, const std::string& data) {
  vanto::test::HarnessOptions options;
  options.line_speed_divisor = 115200 / c.baud;
  vanto::test::VantoHarness h(options);
  h.line.set_paced(true);
  h.Start();
  h.app->settings.noise = false;  // the window closes by itself
  if (c.upload) h.WriteFile("BENCH.BIN", data);
  h.line.ClearSentLog();

  Result r;
  bool done = false;
  h.world.AddPeer("host", [&](pc::SimPeer& peer) {
    hostsim::SimHostIo sim(peer, h.line);
    hostsim::bplus::DelayedHostIo io(sim, c.one_way_ms);
    hostsim::bplus::HostOptions o;
    o.params.window_send = o.params.window_receive = c.window == 2 ? 1 : 0;
    o.linger_ms = 0;
    hostsim::bplus::BPlusHost host(io, o);
    if (!host.Begin()) return;
    // Only the transfer itself counts, not the enquiry and the parameters.
    const std::uint64_t start_ms = io.NowMs();
    const std::uint64_t host_sent = host.link().stats().bytes_sent;
    const std::size_t terminal_sent = h.line.sent_log().size();
    const hostsim::bplus::TransferReport rep =
        c.upload ? host.Upload("BENCH.BIN") : host.Download("BENCH.BIN", data);
    r.seconds = static_cast<double>(io.NowMs() - start_ms) / 1000.0;
    io.Flush();
    const std::uint64_t by_host = rep.stats.bytes_sent - host_sent;
    const std::uint64_t by_terminal = h.line.sent_log().size() - terminal_sent;
    r.sender_bytes = c.upload ? by_terminal : by_host;
    r.other_bytes = c.upload ? by_host : by_terminal;
    r.ok = rep.ok() && (!c.upload || rep.data == data);
    r.block = rep.block_bytes;
    r.crc = rep.crc;
    done = true;
  });
  h.RunUntil([&] { return done; }, 3 * 3600 * pc::kSecond);
  if (!c.upload) r.ok = r.ok && h.ReadFile("BENCH.BIN") == data;
  r.file_bytes = data.size();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t size = 100000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--size=", 7) == 0) {
      size = std::strtoul(argv[i] + 7, nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: transfer_bench [--size=BYTES]\n");
      return 2;
    }
  }
  const std::string data = RandomData(size);
  const Case cases[] = {
      {"download, 2400 baud, clean line, two in flight", 2400, 0, 2, false},
      {"upload,   2400 baud, clean line, two in flight", 2400, 0, 2, true},
      {"download, 9600 baud, 300 ms round trip, one in flight", 9600, 150, 1, false},
      {"download, 9600 baud, 300 ms round trip, two in flight", 9600, 150, 2, false},
      {"upload,   9600 baud, 300 ms round trip, one in flight", 9600, 150, 1, true},
      {"upload,   9600 baud, 300 ms round trip, two in flight", 9600, 150, 2, true},
  };
  std::printf("%zu bytes of random data, CRC, the largest blocks both sides offer\n", size);
  std::printf("%-56s %6s %9s %11s %10s %10s\n", "", "block", "seconds", "efficiency",
              "both ways", "of limit");
  bool all_ok = true;
  for (const Case& c : cases) {
    const Result r = Run(c, data);
    const double limit = c.baud / 10.0;  // bytes per second the line carries
    const double efficiency = 100.0 * r.file_bytes / r.sender_bytes;
    const double both = 100.0 * r.file_bytes / (r.sender_bytes + r.other_bytes);
    const double share = 100.0 * r.file_bytes / r.seconds / limit;
    std::printf("%-56s %6d %9.1f %10.1f%% %9.1f%% %9.1f%%%s\n", c.name, r.block, r.seconds,
                efficiency, both, share, r.ok && r.crc ? "" : "  FAILED");
    all_ok = all_ok && r.ok && r.crc;
  }
  return all_ok ? 0 : 1;
}
