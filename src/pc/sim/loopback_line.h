// An in-process serial line for tests and for the built-in host simulator:
// what the machine's UART sends is kept for the peer, what the peer writes
// is delivered to the UART.  The peer also controls the modem inputs.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "pc/serial_line.h"

namespace pc {

class LoopbackLine final : public SerialLine {
 public:
  // --- The machine's side ---
  bool Readable() override { return !to_machine_.empty(); }
  std::uint8_t Read() override;
  void Write(std::uint8_t byte) override;
  void Configure(const LineSettings& settings) override;
  void SetOutputs(bool dtr, bool rts) override;
  ModemInputs Inputs() override { return inputs_; }
  bool paced() const override { return paced_; }
  std::string Describe() const override { return "loopback"; }

  // --- The peer's side ---
  void PeerWrite(std::string_view bytes);
  void PeerWrite(const std::vector<std::uint8_t>& bytes);
  void PeerWriteByte(std::uint8_t byte) { to_machine_.push_back(byte); }
  bool PeerReadable() const { return !to_peer_.empty(); }
  std::uint8_t PeerRead();
  // Everything the machine sent that the peer has not read, taken.
  std::string PeerReadAll();
  std::size_t pending_to_machine() const { return to_machine_.size(); }

  void SetCarrier(bool up) { inputs_.dcd = up; }
  void SetCts(bool up) { inputs_.cts = up; }
  void SetInputs(const ModemInputs& inputs) { inputs_ = inputs; }
  void set_paced(bool paced) { paced_ = paced; }

  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  const LineSettings& settings() const { return settings_; }
  // Every byte the machine ever sent, for assertions.
  const std::string& sent_log() const { return sent_log_; }
  void ClearSentLog() { sent_log_.clear(); }

 private:
  std::deque<std::uint8_t> to_machine_;
  std::deque<std::uint8_t> to_peer_;
  ModemInputs inputs_{true, true, true, false};
  LineSettings settings_{};
  bool dtr_ = false, rts_ = false, paced_ = false;
  std::string sent_log_;
};

}  // namespace pc
