#include "host/lines/listen_line.h"

#include <poll.h>
#include <unistd.h>

#include <utility>

#include "host/lines/socket_util.h"
#include "host/lines/tcp_client_line.h"

namespace host {

ListenLine::ListenLine(std::string address, std::uint16_t port)
    : StreamLine(Kind::kSocket, Telnet::kWatch),
      address_(std::move(address)),
      port_(port),
      bound_port_(port) {}

ListenLine::~ListenLine() {
  if (listen_fd_ >= 0) close(listen_fd_);
}

bool ListenLine::Open(std::string& error) {
  listen_fd_ = ListenTcp(address_, port_, error);
  if (listen_fd_ < 0) return false;
  bound_port_ = LocalPort(listen_fd_);
  return true;
}

void ListenLine::TakeCallers() {
  if (listen_fd_ < 0) return;
  for (;;) {
    const int fd = AcceptTcp(listen_fd_);
    if (fd < 0) return;
    if (connected()) {
      close(fd);  // busy
    } else {
      Attach(fd);
    }
  }
}

void ListenLine::Pump() {
  // A caller that has just hung up is noticed first, so that one waiting
  // behind it gets the line rather than a busy signal.
  Transfer();
  TakeCallers();
  Transfer();
}

int ListenLine::fd() const { return connected() ? StreamLine::fd() : listen_fd_; }

short ListenLine::poll_events() const {
  if (connected()) return StreamLine::poll_events();
  return listen_fd_ >= 0 ? POLLIN : 0;
}

std::string ListenLine::Describe() const {
  if (address_.empty()) return "listen:" + std::to_string(port_);
  return "listen:" + HostAndPort(address_, port_);
}

}  // namespace host
