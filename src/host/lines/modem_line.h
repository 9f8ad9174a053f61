// `modem` and `modem:listen=[ADDR:]PORT`: a Hayes modem behind the serial
// port that dials out over TCP and, when given a port, answers callers
// there.  See modem.h for the modem itself.
#pragma once

#include <optional>
#include <string>

#include "host/host_line.h"
#include "host/lines/modem.h"
#include "host/lines/tcp_modem_network.h"

namespace host {

class ModemLine final : public HostLine {
 public:
  ModemLine(const pc::Clock& clock, std::optional<TcpModemNetwork::ListenAt> listen,
            const PhoneBook* book);

  bool Open(std::string& error) override { return network_.Open(error); }
  void Pump() override;
  int fd() const override;
  short poll_events() const override;
  void TakeNotices(std::vector<std::string>& out) override { modem_.TakeNotices(out); }

  bool Readable() override { return modem_.Readable(); }
  std::uint8_t Read() override { return modem_.Read(); }
  void Write(std::uint8_t byte) override { modem_.Write(byte); }
  void Configure(const pc::LineSettings& settings) override { modem_.Configure(settings); }
  void SetOutputs(bool dtr, bool rts) override { modem_.SetOutputs(dtr, rts); }
  pc::ModemInputs Inputs() override { return modem_.Inputs(); }
  std::string Describe() const override { return "modem"; }

  Modem& modem() { return modem_; }
  TcpModemNetwork& network() { return network_; }

 private:
  TcpModemNetwork network_;
  Modem modem_;
};

}  // namespace host
