/*
 * Runs the host's side of a call over a socket it owns, with reads buffered, writes sent directly
 * and fd_ at -1 once the call is over.
 */
#include "hostsim/tcp_host_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace hostsim {

TcpHostIo::~TcpHostIo() { Hangup(); }

int TcpHostIo::ReadByte(int timeout_ms) {
  // Buffered bytes are handed out first, even after Hangup has closed the socket.
  if (next_ < have_) return buffer_[next_++];
  if (fd_ < 0) return kHangup;
  pollfd p{fd_, POLLIN, 0};
  const int ready = poll(&p, 1, timeout_ms);
  if (ready == 0) return kTimeout;
  if (ready < 0) return errno == EINTR ? kTimeout : kHangup;
  const ssize_t n = read(fd_, buffer_, sizeof buffer_);
  if (n <= 0) {
    // The connection is still up here, so the caller may simply read again.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return kTimeout;
    Hangup();
    return kHangup;
  }
  have_ = static_cast<int>(n);
  next_ = 1;
  return buffer_[0];
}

void TcpHostIo::Write(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      Hangup();
      return;
    }
    // send may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TcpHostIo::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::uint64_t TcpHostIo::NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TcpHostIo::Hangup() {
  if (fd_ >= 0) close(fd_);
  // Makes a second Hangup, such as the destructor's, close nothing.
  fd_ = -1;
}

}  // namespace hostsim
