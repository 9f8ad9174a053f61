/*
 * Calls one fixed host and port and gives the connected socket to StreamLine, which does the rest.
 * The telnet flag picks both the codec's mode and the prefix in Describe.
 */
#include "host/lines/tcp_client_line.h"

#include <utility>

#include "host/lines/socket_util.h"

namespace host {

std::string HostAndPort(const std::string& host, std::uint16_t port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

TcpClientLine::TcpClientLine(std::string host, std::uint16_t port, bool telnet,
                             int connect_timeout_ms)
    : StreamLine(Kind::kSocket, telnet ? Telnet::kAlways : Telnet::kWatch),
      host_(std::move(host)),
      port_(port),
      telnet_(telnet),
      connect_timeout_ms_(connect_timeout_ms) {}

bool TcpClientLine::Open(std::string& error) {
  // Blocks the calling thread until connected, failed or timed out. On failure Attach is not
  // reached, so the line's state is unchanged.
  const int fd = ConnectTcp(host_, port_, connect_timeout_ms_, error);
  if (fd < 0) return false;
  Attach(fd);
  return true;
}

std::string TcpClientLine::Describe() const {
  return (telnet_ ? "telnet:" : "tcp:") + HostAndPort(host_, port_);
}

}  // namespace host
