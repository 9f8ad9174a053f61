// A line that waits for a TCP caller: `listen:PORT` or `listen:ADDR:PORT`.
// One caller at a time has the line; carrier is up while a caller is
// connected, and when the caller hangs up the line waits for the next one.
// Anyone calling while the line is taken is hung up on at once, as a busy
// line would.  Telnet is handled as on a `tcp:` line.
#pragma once

#include <cstdint>
#include <string>

#include "host/lines/stream_line.h"

namespace host {

class ListenLine final : public StreamLine {
 public:
  // An empty address listens on every address; port 0 picks a free port.
  ListenLine(std::string address, std::uint16_t port);
  ~ListenLine() override;

  // Binds and listens; the host's reason when the port cannot be had.
  bool Open(std::string& error) override;
  // Takes a waiting caller, then moves bytes as every line does.
  void Pump() override;
  int fd() const override;
  short poll_events() const override;
  std::string Describe() const override;

  // The port listened on (the one picked when 0 was asked for).
  std::uint16_t port() const { return bound_port_; }

 private:
  void TakeCallers();

  const std::string address_;
  const std::uint16_t port_;
  std::uint16_t bound_port_;
  int listen_fd_ = -1;
};

}  // namespace host
