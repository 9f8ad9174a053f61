// Runs VANTO on the real clock, connected over TCP to this program, with a
// keyboard fed through a pipe, and measures:
//   - the processor time VANTO uses while idle in its main loop, as a share
//     of one core;
//   - how long a typed key takes to reach the line;
//   - how long a received byte takes to reach the screen.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/app.h"
#include "host/files/host_files.h"
#include "host/frontend.h"
#include "host/host_line.h"
#include "host/host_world.h"
#include "host/lines/socket_util.h"
#include "host/real_clock.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

// A keyboard on a pipe: each byte written to it is one key.
class PipeFrontend final : public host::Frontend {
 public:
  PipeFrontend() {
    if (pipe(fds_) != 0) std::perror("pipe");
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  bool Open(std::string&) override { return true; }
  void Present(const pc::Frame&) override {}
  void PollKeys(std::vector<std::uint16_t>& keys) override {
    unsigned char b[64];
    ssize_t n;
    while ((n = read(fds_[0], b, sizeof b)) > 0)
      for (ssize_t i = 0; i < n; ++i) keys.push_back(pc::key::Char(static_cast<char>(b[i])));
  }
  int input_fd() const override { return fds_[0]; }
  void Close() override {}
  void Type(char c) { (void)!write(fds_[1], &c, 1); }

 private:
  int fds_[2];
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::printf("%-28s median %.3f ms, 95th %.3f ms, worst %.3f ms (%zu samples)\n", what,
              v[v.size() / 2], v[v.size() * 95 / 100], v.back(), v.size());
}

}  // namespace

int main() {
  std::string error;
  const int listener = host::ListenTcp("127.0.0.1", 0, error);
  if (listener < 0) {
    std::fprintf(stderr, "listen: %s\n", error.c_str());
    return 1;
  }
  const std::uint16_t port = host::LocalPort(listener);
  auto line = host::MakeHostLine("tcp:127.0.0.1:" + std::to_string(port), error);
  if (!line || !line->Open(error)) {
    std::fprintf(stderr, "line: %s\n", error.c_str());
    return 1;
  }
  int peer = -1;
  while (peer < 0) peer = host::AcceptTcp(listener);

  PipeFrontend keyboard;
  host::HostWorld world(keyboard, {line.get()});
  host::PosixHostFiles files;
  pc::DosFileSystem dos(files);
  dos.Mount('C', "/tmp");
  pc::MachineConfig config;
  config.com[0] = line.get();
  config.dos = &dos;
  host::RealClock clock;
  pc::Machine machine(clock, world, config);
  // The character of the top-left cell: the first byte of the colour
  // card's video memory.
  const std::uint8_t* screen = machine.video().vram().data();

  std::thread program([&] { vanto::VantoMain(machine, {}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // start-up and its pause

  // Idle: five seconds in the main loop with nothing to do.
  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const double cpu = CpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("idle processor use           %.2f%% of one core (goal: under 1%%)\n", 100 * cpu / wall);

  // A typed key, until its byte arrives on the line.
  std::vector<double> keys;
  for (int i = 0; i < 200; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    const auto start = Clock::now();
    keyboard.Type(c);
    char got = 0;
    pollfd p{peer, POLLIN, 0};
    while (poll(&p, 1, 1000) > 0 && read(peer, &got, 1) == 1 && got != c) {
    }
    keys.push_back(Ms(Clock::now() - start));
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
  }
  Report("key to line", keys);

  // A received byte, until it shows on the screen (row 1 is watched).
  std::vector<double> bytes;
  for (int i = 0; i < 200; ++i) {
    const char c = static_cast<char>('A' + i % 26);
    const char text[3] = {'\r', c, 0};
    const auto start = Clock::now();
    (void)!write(peer, text, 2);
    const auto limit = start + std::chrono::seconds(1);
    // Look every 20 µs, sleeping in between: a spinning watcher would take
    // the core VANTO wants to wake up on.
    while (Clock::now() < limit &&
           std::atomic_ref<const std::uint8_t>(screen[0]).load(std::memory_order_relaxed) != static_cast<std::uint8_t>(c))
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    bytes.push_back(Ms(Clock::now() - start));
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
  }
  Report("received byte to screen", bytes);
  std::printf("goal: a key or a byte handled within 2 ms\n");

  machine.PowerOff();
  keyboard.Type('x');  // wake the loop so it sees the machine is off
  program.join();
  close(peer);
  close(listener);
  return 0;
}
