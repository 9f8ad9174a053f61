// Helpers for driving host lines against real sockets and terminals in
// tests: pump until a condition holds (waiting in poll, never sleeping a
// fixed time), and a peer socket on the far end.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "host/host_line.h"

namespace host::testing {

inline constexpr std::chrono::seconds kPatience{5};

// Pumps `line` until `done()` holds or the patience runs out; between pumps
// waits in poll() on the line's descriptor and on `other_fd`, if any.
inline bool PumpUntil(HostLine& line, const std::function<bool()>& done, int other_fd = -1) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    line.Pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd fds[2] = {{line.fd(), line.poll_events(), 0}, {other_fd, POLLIN, 0}};
    poll(fds, 2, 10);
  }
}

// Everything the line has received so far, appended to `into`.
inline void Drain(HostLine& line, std::string& into) {
  while (line.Readable()) into.push_back(static_cast<char>(line.Read()));
}

inline void WriteAll(HostLine& line, const std::string& bytes) {
  for (char c : bytes) line.Write(static_cast<std::uint8_t>(c));
}

// The far end of a connection: a plain socket the test reads and writes.
class Peer {
 public:
  explicit Peer(int fd = -1) : fd_(fd) {}
  ~Peer() { Close(); }
  Peer(Peer&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Peer& operator=(Peer&& other) noexcept {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
    received = std::move(other.received);
    return *this;
  }

  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  void Send(const std::string& bytes) const {
    ssize_t sent = 0;
    while (sent < static_cast<ssize_t>(bytes.size())) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += n;
    }
  }

  // Takes what has arrived without waiting; false once the line has closed.
  bool Collect() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);  // 0: end of stream
    }
  }

  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string received;

 private:
  int fd_;
};

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace host::testing
