// The host's end of the line while it sends a picture, as its modem port
// behaves: bytes leave no faster than the line speed, a few milliseconds'
// worth at a time, and the terminal's XOFF holds them back until its XON.
// XON and XOFF from the terminal are taken out of what the host reads.
//
// A terminal that holds the line for longer than `hold_limit_ms` has given
// the picture up: the host then stops sending it (writes are dropped, reads
// and Connected() report the picture's line as gone) so that whatever sends
// it ends at once.  The bytes the terminal sent meanwhile are kept for the
// session (TakeInput).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "hostsim/host_io.h"

namespace hostsim {

class PacedHostIo final : public HostIo {
 public:
  static constexpr int kDefaultHoldLimitMs = 60000;

  PacedHostIo(HostIo& inner, int bits_per_second, int hold_limit_ms = kDefaultHoldLimitMs);
  int ReadByte(int timeout_ms) override;
  void Write(std::string_view bytes) override;
  void Sleep(int ms) override { inner_.Sleep(ms); }
  std::uint64_t NowMs() override { return inner_.NowMs(); }
  bool Connected() override { return !abandoned_ && inner_.Connected(); }
  void Hangup() override { inner_.Hangup(); }

  // The terminal held the line too long; nothing more goes out.
  bool abandoned() const { return abandoned_; }
  int xoffs() const { return xoffs_; }
  // What the terminal sent that nobody has read yet (XON and XOFF aside).
  std::string TakeInput();

 private:
  // Takes what has arrived, without waiting.
  void Poll();
  // Sorts one byte from the terminal: flow control, or input to keep.
  void Take(int b);
  // Waits for XON; false when the line went or the hold lasted too long.
  bool AwaitXon();

  HostIo& inner_;
  int bits_per_second_;
  int hold_limit_ms_;
  std::size_t chunk_;              // bytes per write
  std::uint64_t line_free_us_ = 0; // when the last chunk has left
  std::deque<std::uint8_t> input_;
  bool held_ = false;
  bool abandoned_ = false;
  int xoffs_ = 0;
};

}  // namespace hostsim
