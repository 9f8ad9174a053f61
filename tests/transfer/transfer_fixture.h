// Scenario tests of file transfers: a whole VANTO on COM1 of a simulated
// machine and the host simulator's B Plus side as the peer on the line.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "hostsim/bplus/host.h"
#include "hostsim/host_io.h"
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

class TransferTest : public ::testing::Test {
 protected:
  explicit TransferTest(HarnessOptions options = {}) : h(std::move(options)) {}
  void SetUp() override { h.Start(); }

  // Runs `body` beside VANTO as the host at the far end of COM1's line.
  void RunHost(std::function<void(hostsim::HostIo&)> body);
  void StartDownload(std::string name, std::string contents,
                     hostsim::bplus::HostOptions options = {});
  void StartUpload(std::string name, hostsim::bplus::HostOptions options = {});
  bool host_done() const { return host_done_; }

  ::testing::AssertionResult Shows(std::string_view text, pc::Nanos limit = 600 * pc::kSecond);
  // The transfer window's message line, without the blanks round it.
  std::string Message() const;
  std::string Prompt() const;
  // Runs to the end of the transfer: the window's "Press any key:"; the
  // message is then in `final_message`.  Presses a key and runs until the
  // host has finished too.
  ::testing::AssertionResult Finish(pc::Nanos limit = 600 * pc::kSecond);
  // Runs until the retain prompt and answers it.
  ::testing::AssertionResult AnswerRetain(char answer);

  VantoHarness h;
  hostsim::bplus::TransferReport report;
  std::string final_message;

 private:
  bool host_done_ = false;
};

}  // namespace vanto::test
