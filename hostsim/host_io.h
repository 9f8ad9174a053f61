// The service's end of the line, as the host simulator's code sees it: read
// a byte with a time-out, write bytes, let time pass, hang up.  The same
// session code runs over TCP in real time and in-process on a test's
// simulated clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hostsim {

constexpr int kTimeout = -1;  // ReadByte: nothing arrived in time
constexpr int kHangup = -2;   // ReadByte: the caller is gone

class HostIo {
 public:
  virtual ~HostIo() = default;
  // The next byte from the caller, kTimeout, or kHangup.
  virtual int ReadByte(int timeout_ms) = 0;
  virtual void Write(std::string_view bytes) = 0;
  void WriteByte(std::uint8_t b) {
    const char c = static_cast<char>(b);
    Write(std::string_view(&c, 1));
  }
  virtual void Sleep(int ms) = 0;
  virtual std::uint64_t NowMs() = 0;
  virtual bool Connected() = 0;
  // Drops the carrier: the call ends.
  virtual void Hangup() = 0;
};

}  // namespace hostsim
