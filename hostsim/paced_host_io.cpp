/*
 * Wraps another HostIo so that output leaves at the line speed and obeys the terminal's XOFF and
 * XON. Write sends small chunks and polls for flow control between them; reading passes through
 * Take as well, which sorts control bytes from input and queues the latter. Once a hold has lasted
 * too long, abandoned_ stays set and ends both writing and reading.
 */
#include "hostsim/paced_host_io.h"

#include <algorithm>

namespace hostsim {

namespace {

constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;
// Ten bits a byte on the line: start, eight data bits, stop.
constexpr std::uint64_t kBitsPerByte = 10;

}  // namespace

// At 2400 bits a second the chunk is 2400 / 10 / 100 = 2 bytes; at 300 the division gives 0, so
// one byte is sent. chunk_ uses bits_per_second_, which must stay declared before it.
PacedHostIo::PacedHostIo(HostIo& inner, int bits_per_second, int hold_limit_ms)
    : inner_(inner),
      bits_per_second_(std::max(bits_per_second, 10)),
      hold_limit_ms_(hold_limit_ms),
      // About ten milliseconds' worth: an XOFF stops the line within that.
      chunk_(std::max<std::size_t>(1, static_cast<std::size_t>(bits_per_second_) / kBitsPerByte / 100)) {}

void PacedHostIo::Take(int b) {
  if (b == kXoff) {
    held_ = true;
    ++xoffs_;
  } else if (b == kXon) {
    held_ = false;
  } else if (b >= 0) {
    input_.push_back(static_cast<std::uint8_t>(b));
  }
}

void PacedHostIo::Poll() {
  for (;;) {
    const int b = inner_.ReadByte(0);
    if (b < 0) return;
    Take(b);
  }
}

bool PacedHostIo::AwaitXon() {
  const std::uint64_t limit = inner_.NowMs() + static_cast<std::uint64_t>(hold_limit_ms_);
  while (held_) {
    const std::uint64_t now = inner_.NowMs();
    if (now >= limit) {
      abandoned_ = true;
      return false;
    }
    const int b = inner_.ReadByte(static_cast<int>(limit - now));
    if (b == kHangup) return false;
    // A time-out is negative and changes nothing here; the next pass then finds the limit reached.
    Take(b);
  }
  return true;
}

void PacedHostIo::Write(std::string_view bytes) {
  while (!bytes.empty() && !abandoned_ && inner_.Connected()) {
    Poll();
    if (held_) {
      if (!AwaitXon()) return;
      // The line stood still: no burst to make up for it.
      line_free_us_ = 0;
    }
    const std::uint64_t now_us = inner_.NowMs() * 1000;
    if (line_free_us_ > now_us) {
      // Rounded up to whole milliseconds, so that a chunk does not leave early.
      inner_.Sleep(static_cast<int>((line_free_us_ - now_us + 999) / 1000));
      // An XOFF that came while the last chunk left holds the next one.
      Poll();
      if (held_) continue;
    }
    const std::size_t n = std::min(chunk_, bytes.size());
    inner_.Write(bytes.substr(0, n));
    bytes.remove_prefix(n);
    // Adds to the previous end while the line is busy, so rounding does not build up; after idle
    // time it starts from now. Two bytes at 2400 take 8333 microseconds.
    const std::uint64_t start = std::max(line_free_us_, inner_.NowMs() * 1000);
    line_free_us_ = start + n * kBitsPerByte * 1000000 / static_cast<std::uint64_t>(bits_per_second_);
  }
}

int PacedHostIo::ReadByte(int timeout_ms) {
  if (abandoned_) return kHangup;
  const std::uint64_t deadline = inner_.NowMs() + static_cast<std::uint64_t>(std::max(timeout_ms, 0));
  for (;;) {
    if (!input_.empty()) {
      const int b = input_.front();
      input_.pop_front();
      return b;
    }
    const std::uint64_t now = inner_.NowMs();
    const int b = inner_.ReadByte(deadline > now ? static_cast<int>(deadline - now) : 0);
    if (b < 0) return b;
    Take(b);
  }
}

std::string PacedHostIo::TakeInput() {
  Poll();
  std::string s(input_.begin(), input_.end());
  input_.clear();
  return s;
}

}  // namespace hostsim
