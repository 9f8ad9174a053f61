// The modem's network over the host's TCP: a dialled call is a TCP
// connection (made in the background, so that the machine never waits on a
// name look-up or a slow connect), a caller is someone connecting to the
// modem's listening port.  Telnet is handled on both as on a `tcp:` line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/lines/modem_network.h"

namespace host {

class TcpModemNetwork final : public ModemNetwork {
 public:
  // Where callers reach the modem; port 0 picks a free one.
  struct ListenAt {
    std::string address;
    std::uint16_t port = 0;
  };

  // Without `listen` the modem takes no calls.
  explicit TcpModemNetwork(std::optional<ListenAt> listen);
  ~TcpModemNetwork() override;
  TcpModemNetwork(const TcpModemNetwork&) = delete;
  TcpModemNetwork& operator=(const TcpModemNetwork&) = delete;

  // Binds the listening port, when there is one.
  bool Open(std::string& error);
  // Takes callers waiting at the port, turns away the ones it cannot
  // take, and notices a waiting caller who has given up.  Never blocks.
  void Pump();

  std::unique_ptr<ModemCall> Dial(const std::string& host, std::uint16_t port,
                                  int timeout_ms) override;
  void Poll(bool busy) override { busy_ = busy; }
  bool Ringing() override { return waiting_fd_ >= 0; }
  std::unique_ptr<ModemCall> Answer() override;
  std::string ListenAddress() const override;
  int fd() const override { return listen_fd_; }

  // The port listened on (the one picked when 0 was asked for).
  std::uint16_t port() const { return bound_port_; }

 private:
  const std::optional<ListenAt> listen_;
  std::uint16_t bound_port_ = 0;
  int listen_fd_ = -1;
  int waiting_fd_ = -1;  // a caller not yet answered
  std::string waiting_from_;
  bool busy_ = false;
};

}  // namespace host
