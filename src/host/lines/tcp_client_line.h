// A line that calls a TCP host: `tcp:HOST:PORT`, which notices by itself
// whether the host speaks telnet, or `telnet:HOST:PORT`, which speaks telnet
// from the start.  Carrier is up while the connection is.
#pragma once

#include <cstdint>
#include <string>

#include "host/lines/stream_line.h"

namespace host {

class TcpClientLine final : public StreamLine {
 public:
  static constexpr int kDefaultConnectTimeoutMs = 10000;

  TcpClientLine(std::string host, std::uint16_t port, bool telnet,
                int connect_timeout_ms = kDefaultConnectTimeoutMs);

  // Connects, waiting at most the connect time-out.
  bool Open(std::string& error) override;
  std::string Describe() const override;

 private:
  const std::string host_;
  const std::uint16_t port_;
  const bool telnet_;
  const int connect_timeout_ms_;
};

// "host:port", with an IPv6 address in brackets.
std::string HostAndPort(const std::string& host, std::uint16_t port);

}  // namespace host
