/*
 * Carries one call over a socket: bytes come in through a buffer, and output goes out with sends
 * that do not block, followed by a bounded wait when the socket is full. Reading waits in poll()
 * on the socket and, when notices are wanted, on an eventfd that other threads write to. A
 * TryWrite() from another thread that is only partly taken leaves its rest to the call's thread,
 * which sends it before its next wait or write. The hung_up_ flag ends the loops, and the socket
 * is closed only in the destructor.
 */
#include "hostsim/tcp_host_io.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace hostsim {

namespace {

// Without an eventfd a wait for notices looks at the flag this often.
constexpr int kNoticeLookMs = 50;

}  // namespace

// The stall time is at least 1 ms, because poll() takes a negative time as waiting forever.
TcpHostIo::TcpHostIo(int fd, int stall_ms)
    : fd_(fd), wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), stall_ms_(std::max(stall_ms, 1)) {
  if (fd_ < 0) hung_up_ = true;
}

TcpHostIo::~TcpHostIo() {
  if (fd_ >= 0) close(fd_);
  if (wake_fd_ >= 0) close(wake_fd_);
}

int TcpHostIo::Read(int timeout_ms, bool notices) {
  // A notice goes before bytes already buffered. Taking it clears the flag, so several Notify()
  // calls before one read give a single kNotice.
  if (notices && notice_.exchange(false)) return kNotice;
  // Bytes received before a hangup are still handed out; kHangup comes only once the buffer is
  // used up.
  if (next_ < have_) return buffer_[next_++];
  if (hung_up_) return kHangup;
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(timeout_ms, 0));
  for (;;) {
    // Checked on every round, since a TryWrite() may leave a rest while this thread waits; its
    // Wake() ends a wait for notices and brings the loop back here.
    if (has_rest_) {
      FinishTryWrite();
      if (hung_up_) return kHangup;
    }
    const std::uint64_t now = NowMs();
    // Worked out anew each round, so being woken does not lengthen the timeout: of 1000 ms, a wake
    // after 300 leaves a wait of 700.
    int wait = timeout_ms < 0 ? -1 : static_cast<int>(deadline > now ? deadline - now : 0);
    if (notices && wake_fd_ < 0 && (wait < 0 || wait > kNoticeLookMs)) wait = kNoticeLookMs;
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    const int ready = poll(p, notices && wake_fd_ >= 0 ? 2 : 1, wait);
    if (ready < 0 && errno != EINTR) {
      Hangup();
      return kHangup;
    }
    if (notices) {
      if (ready > 0 && p[1].revents) {
        std::uint64_t count;
        // The first read sets the eventfd back to zero and the next one fails, ending the loop.
        // Left undrained, it would make every later poll() return at once. The flag is looked at
        // only afterwards, so a notice arriving meanwhile is not lost.
        while (read(wake_fd_, &count, sizeof count) > 0) {
        }
      }
      if (notice_.exchange(false)) return kNotice;
    }
    if (ready > 0 && p[0].revents) {
      const ssize_t n = read(fd_, buffer_, sizeof buffer_);
      if (n > 0) {
        have_ = static_cast<int>(n);
        // Byte 0 is returned right here, so the next read starts at 1.
        next_ = 1;
        return buffer_[0];
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        Hangup();
        return kHangup;
      }
    }
    if (hung_up_) return kHangup;
    if (timeout_ms >= 0 && NowMs() >= deadline) return kTimeout;
  }
}

void TcpHostIo::Notify() {
  // The flag is set before the wake; the other way round, the reader could wake, find no notice
  // and go back to waiting.
  notice_ = true;
  Wake();
}

void TcpHostIo::Wake() {
  if (wake_fd_ < 0) return;
  const std::uint64_t one = 1;
  // The result can be ignored: if the counter is too full to add to, the eventfd is readable
  // already.
  [[maybe_unused]] const ssize_t n = write(wake_fd_, &one, sizeof one);
}

void TcpHostIo::Write(std::string_view bytes) {
  std::lock_guard lock(write_mu_);
  // An unfinished TryWrite() goes out first, or the new bytes would land in the middle of its
  // text.
  if (has_rest_) {
    SendAll(rest_);
    rest_.clear();
    has_rest_ = false;
  }
  SendAll(bytes);
}

void TcpHostIo::FinishTryWrite() { Write({}); }

// Never waits: it gives up if another thread is writing or an earlier rest is pending. False means
// that none of the bytes went out; true means that all were sent or the remainder is kept in
// rest_.
bool TcpHostIo::TryWrite(std::string_view bytes) {
  std::unique_lock lock(write_mu_, std::try_to_lock);
  if (!lock.owns_lock() || has_rest_ || hung_up_ || bytes.empty()) return false;
  ssize_t n;
  do {
    n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  if (static_cast<std::size_t>(n) < bytes.size()) {
    // The caller's side took part of it: the call's thread sends the rest
    // as soon as the caller takes more, before anything else.
    rest_.assign(bytes.substr(static_cast<std::size_t>(n)));
    has_rest_ = true;
    Wake();
  }
  return true;
}

void TcpHostIo::SendAll(std::string_view bytes) {
  while (!hung_up_ && !bytes.empty()) {
    const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // The caller's side is full: only this call waits for it to take more.
      pollfd p{fd_, POLLOUT, 0};
      // Each wait gets the full stall time again, so a slow caller who keeps taking a little is
      // not hung up on; only one who takes nothing for that long is.
      const int ready = poll(&p, 1, stall_ms_);
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
    }
    Hangup();
  }
}

void TcpHostIo::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::uint64_t TcpHostIo::NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TcpHostIo::Hangup() {
  // The exchange lets only the first call through to the shutdown. The descriptor stays open, as
  // another thread may be about to use it.
  if (hung_up_.exchange(true) || fd_ < 0) return;
  shutdown(fd_, SHUT_RDWR);
}

// Does not take write_mu_, so it need not wait for a write that is stalled on this same caller.
void TcpHostIo::Cut(std::string_view farewell) {
  if (fd_ < 0 || hung_up_) return;
  [[maybe_unused]] const ssize_t n =
      send(fd_, farewell.data(), farewell.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  // The flag is left to the call's thread: its waits end on the shutdown.
  shutdown(fd_, SHUT_RDWR);
}

}  // namespace hostsim
