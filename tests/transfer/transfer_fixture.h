// Scenario tests of file transfers: a whole VANTO on COM1 of a simulated
// machine and the host simulator's B Plus side as the peer on the line.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "disk_rig.h"
#include "hostsim/bplus/host.h"
#include "hostsim/host_io.h"
#include "hostsim/sim_host_io.h"
#include "pc/keyboard.h"
#include "vanto_harness.h"

namespace vanto::test {

// Where the transfer window's message and prompt lines are on the screen.
constexpr int kMessageRow = 21;
constexpr int kPromptRow = 22;

// The same bytes for the same size and seed, all 256 values in them.
std::string TestData(std::size_t size, std::uint32_t seed = 1);

// The host's options for each way of running the protocol.
struct Mode {
  const char* name;
  bool plain_b;
  std::uint8_t check;   // 0 checksum, 1 CRC
  std::uint8_t window;  // 1 or 2 packets in flight
};
hostsim::bplus::HostOptions OptionsFor(const Mode& mode);

// The text screen, one row of 80 after the other, from one look at video
// memory: cheap enough to test every simulated millisecond.
std::string ScreenText(pc::Machine& machine);
inline bool ScreenHas(VantoHarness& h, std::string_view text) {
  return ScreenText(*h.machine).find(text) != std::string::npos;
}
std::string Trim(std::string s);

// `Rig` is the scenario harness or a DiskRig.
template <typename Rig>
class TransferTestOf : public ::testing::Test {
 protected:
  void SetUp() override { h.Start(); }

  // Runs `body` beside VANTO as the host at the far end of COM1's line.
  void RunHost(std::function<void(hostsim::HostIo&)> body) {
    host_done_ = false;
    h.world.AddPeer("host", [this, body = std::move(body)](pc::SimPeer& peer) {
      hostsim::SimHostIo io(peer, h.line);
      body(io);
      host_done_ = true;
    });
  }
  void StartDownload(std::string name, std::string contents,
                     hostsim::bplus::HostOptions options = {}) {
    RunHost([this, name = std::move(name), contents = std::move(contents),
             options](hostsim::HostIo& io) {
      report = hostsim::bplus::BPlusHost(io, options).Download(name, contents);
    });
  }
  void StartUpload(std::string name, hostsim::bplus::HostOptions options = {}) {
    RunHost([this, name = std::move(name), options](hostsim::HostIo& io) {
      report = hostsim::bplus::BPlusHost(io, options).Upload(name);
    });
  }
  bool host_done() const { return host_done_; }

  bool ScreenHas(std::string_view text) const {
    return ScreenText(*h.machine).find(text) != std::string::npos;
  }
  ::testing::AssertionResult Shows(std::string_view text, pc::Nanos limit = 600 * pc::kSecond) {
    // What this waits for stays on the screen (a prompt, the end of the
    // window): looking every 10 ms of simulated time is enough.
    pc::Nanos next_look = 0;
    bool seen = false;
    const auto shown = [&] {
      if (seen || h.world.now() < next_look) return seen;
      next_look = h.world.now() + 10 * pc::kMillisecond;
      return seen = ScreenHas(text);
    };
    if (h.RunUntil(shown, limit)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" on\n" << h.ScreenDump();
  }
  // The transfer window's message and prompt lines, without the blanks.
  std::string Message() const { return Trim(h.Row(kMessageRow).substr(1, 78)); }
  std::string Prompt() const { return Trim(h.Row(kPromptRow).substr(1, 78)); }

  // Runs to the end of the transfer, the window's "Press any key:" (its
  // message and the screen are then in `final_message`, `final_screen`),
  // presses a key and runs until the host has finished too.
  ::testing::AssertionResult Finish(pc::Nanos limit = 600 * pc::kSecond) {
    if (auto shown = Shows("Press any key:", limit); !shown) return shown;
    final_message = Message();
    final_screen.assign(1, "");
    for (int row = 1; row <= 25; ++row) final_screen.push_back(h.Row(row));
    h.Key(pc::key::kEnter);
    if (!h.RunUntil([this] { return host_done_; }, limit))
      return ::testing::AssertionFailure() << "the host did not finish";
    return ::testing::AssertionSuccess();
  }
  // Runs until the retain prompt and answers it.
  ::testing::AssertionResult AnswerRetain(char answer) {
    if (auto shown = Shows("Retain partial file? (Y/N)"); !shown) return shown;
    h.TypeText(std::string(1, answer));
    return ::testing::AssertionSuccess();
  }

  Rig h;
  hostsim::bplus::TransferReport report;
  std::string final_message;
  std::vector<std::string> final_screen;  // rows 1 to 25 as the window ended

 private:
  bool host_done_ = false;
};

using TransferTest = TransferTestOf<VantoHarness>;
using DiskFaultTest = TransferTestOf<DiskRig>;

}  // namespace vanto::test
