// A HostIo on a clock of its own, for the host's parts on their own: bytes
// "from the terminal" arrive at set times, or as a scripted terminal's
// answer to what the host writes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "hostsim/host_io.h"

namespace vanto::test {

class FakeIo final : public hostsim::HostIo {
 public:
  // Given what the host just wrote, what the terminal sends back at once.
  std::function<std::string(std::string_view)> terminal;

  void Arrive(std::string_view bytes, std::uint64_t at_ms) {
    for (char c : bytes) in_.push_back({at_ms, static_cast<std::uint8_t>(c)});
  }
  int ReadByte(int timeout_ms) override {
    if (hung_up_) return hostsim::kHangup;
    const std::uint64_t deadline = now_ + static_cast<std::uint64_t>(timeout_ms);
    if (in_.empty() || in_.front().at > deadline) {
      now_ = deadline;
      return hostsim::kTimeout;
    }
    if (in_.front().at > now_) now_ = in_.front().at;
    const int b = in_.front().byte;
    in_.pop_front();
    return b;
  }
  void Write(std::string_view bytes) override {
    written += bytes;
    if (terminal) Arrive(terminal(bytes), now_);
  }
  void Sleep(int ms) override { now_ += static_cast<std::uint64_t>(ms); }
  std::uint64_t NowMs() override { return now_; }
  bool Connected() override { return !hung_up_; }
  void Hangup() override { hung_up_ = true; }

  std::string written;  // everything the host sent

 private:
  struct Byte {
    std::uint64_t at;
    std::uint8_t byte;
  };
  std::deque<Byte> in_;
  std::uint64_t now_ = 0;
  bool hung_up_ = false;
};

}  // namespace vanto::test
