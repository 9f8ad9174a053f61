#include "hostsim/telnet_host_io.h"

#include <algorithm>

namespace hostsim {

namespace {

constexpr std::size_t kKeptWire = 64 * 1024;

}  // namespace

TelnetHostIo::TelnetHostIo(HostIo& line) : line_(line) {
  std::lock_guard lock(mu_);
  codec_.Begin(answers_);
  Answer();
}

int TelnetHostIo::Read(int timeout_ms, bool notices) {
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(timeout_ms, 0));
  for (;;) {
    if (next_ < data_.size()) return static_cast<std::uint8_t>(data_[next_++]);
    data_.clear();
    next_ = 0;
    // A byte that was a command counts for nothing: the wait goes on for
    // what is left of it.
    const std::uint64_t now = NowMs();
    const int left = timeout_ms < 0 ? -1 : static_cast<int>(deadline > now ? deadline - now : 0);
    const int b = notices ? line_.ReadByteOrNotice(left) : line_.ReadByte(left);
    if (b < 0) return b;
    std::lock_guard lock(mu_);
    codec_.Receive(static_cast<std::uint8_t>(b), data_, answers_);
    Answer();
  }
}

void TelnetHostIo::Write(std::string_view bytes) {
  std::lock_guard lock(mu_);
  wire_.clear();
  codec_.Send(bytes, wire_);
  line_.Write(wire_);
  // What a whole picture needed is not kept for the rest of the call.
  if (wire_.capacity() > kKeptWire) std::string().swap(wire_);
}

bool TelnetHostIo::TryWrite(std::string_view bytes) {
  std::unique_lock lock(mu_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  std::string wire;
  codec_.Send(bytes, wire);
  return line_.TryWrite(wire);
}

void TelnetHostIo::SetTyping(Typing typing) {
  std::lock_guard lock(mu_);
  codec_.SetTyping(typing, answers_);
  Answer();
}

void TelnetHostIo::Answer() {
  if (answers_.empty()) return;
  line_.Write(answers_);
  answers_.clear();
}

}  // namespace hostsim
