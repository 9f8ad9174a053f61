// Wraps a host line so that the UART delivers its bytes no faster than the
// programmed speed, as over a real modem link.
#pragma once

#include "host/host_line.h"

namespace host {

class PacedLine final : public HostLine {
 public:
  explicit PacedLine(std::unique_ptr<HostLine> inner) : inner_(std::move(inner)) {}
  bool Open(std::string& error) override { return inner_->Open(error); }
  void Pump() override { inner_->Pump(); }
  int fd() const override { return inner_->fd(); }
  short poll_events() const override { return inner_->poll_events(); }
  bool Readable() override { return inner_->Readable(); }
  std::uint8_t Read() override { return inner_->Read(); }
  void Write(std::uint8_t byte) override { inner_->Write(byte); }
  void Configure(const pc::LineSettings& s) override { inner_->Configure(s); }
  void SetOutputs(bool dtr, bool rts) override { inner_->SetOutputs(dtr, rts); }
  pc::ModemInputs Inputs() override { return inner_->Inputs(); }
  bool paced() const override { return true; }
  std::string Describe() const override { return inner_->Describe(); }

 private:
  std::unique_ptr<HostLine> inner_;
};

}  // namespace host
