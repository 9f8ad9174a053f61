/*
 * Joins the machine and its peer through two byte queues, one for each direction. Settings and
 * output lines are merely recorded for the peer to inspect; they do not affect the bytes.
 */
#include "pc/sim/loopback_line.h"

namespace pc {

std::uint8_t LoopbackLine::Read() {
  // An empty queue also reads as 0, so ask Readable first to tell it from a real zero byte.
  if (to_machine_.empty()) return 0;
  const std::uint8_t b = to_machine_.front();
  to_machine_.pop_front();
  return b;
}

void LoopbackLine::Write(std::uint8_t byte) {
  to_peer_.push_back(byte);
  // The log is separate from the queue and survives the peer's reads.
  sent_log_.push_back(static_cast<char>(byte));
}

void LoopbackLine::Configure(const LineSettings& settings) { settings_ = settings; }

void LoopbackLine::SetOutputs(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
}

void LoopbackLine::PeerWrite(std::string_view bytes) {
  for (char c : bytes) to_machine_.push_back(static_cast<std::uint8_t>(c));
}

void LoopbackLine::PeerWrite(const std::vector<std::uint8_t>& bytes) {
  to_machine_.insert(to_machine_.end(), bytes.begin(), bytes.end());
}

std::uint8_t LoopbackLine::PeerRead() {
  if (to_peer_.empty()) return 0;
  const std::uint8_t b = to_peer_.front();
  to_peer_.pop_front();
  return b;
}

std::string LoopbackLine::PeerReadAll() {
  std::string s(to_peer_.begin(), to_peer_.end());
  to_peer_.clear();
  return s;
}

}  // namespace pc
