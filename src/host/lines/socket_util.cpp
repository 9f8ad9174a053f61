/*
 * Turns a host name and port into a non-blocking, close-on-exec TCP socket, either connected or
 * listening. Both paths resolve the name to a list of addresses and try a fresh socket on each in
 * turn until one works; only connecting has a deadline. Failures travel inward as errno values and
 * become text only at the public functions, which return -1. The caller owns a returned descriptor
 * and must close it.
 */
#include "host/lines/socket_util.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace host {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct AddrInfoFree {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoFree>;

AddrList Resolve(const std::string& host, std::uint16_t port, bool passive,
                 std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is already a number, so no service name is looked up. With a null host, AI_PASSIVE
  // yields the wildcard address for binding; without it the result is loopback.
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const std::string service = std::to_string(port);
  addrinfo* list = nullptr;
  const int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) {
    // EAI_SYSTEM means the real cause is in errno; the other codes have their own texts and are
    // not errno values.
    error = rc == EAI_SYSTEM ? ErrnoText(errno) : gai_strerror(rc);
    return nullptr;
  }
  return AddrList(list);
}

// Turns off Nagle's algorithm, so single typed characters go out at once instead of waiting for
// earlier data to be acknowledged. A failure is ignored, as the connection works without it.
void SetNoDelay(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Waits for a non-blocking connect to finish; returns 0 or an errno value.
int FinishConnect(int fd, SteadyClock::time_point deadline) {
  for (;;) {
    // Worked out afresh on each pass, so a signal that interrupts poll() does not lengthen the
    // wait. Less than a whole millisecond left rounds down to 0 and counts as timed out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - SteadyClock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    const int rc = poll(&p, 1, static_cast<int>(left.count()));
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return errno;
    if (rc == 0) return ETIMEDOUT;
    // A socket turns writable when the connect fails as well as when it succeeds; SO_ERROR tells
    // which, with 0 for success.
    int so_error = 0;
    socklen_t len = sizeof so_error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) < 0) return errno;
    return so_error;
  }
}

// A fresh non-blocking socket for each address in turn, handed to `use`,
// which returns 0 to keep it or an errno value (the socket is then closed;
// ETIMEDOUT, the time for every address spent, ends the search).  The kept
// socket, or -1 with the last failure's errno in `last_error`.
template <class Use>
int FirstSocket(const AddrList& list, int& last_error, Use use) {
  for (addrinfo* a = list.get(); a; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last_error = errno;
      continue;
    }
    const int rc = use(fd, *a);
    if (rc == 0) return fd;
    close(fd);
    last_error = rc;
    if (rc == ETIMEDOUT) break;
  }
  return -1;
}

}  // namespace

std::string ErrnoText(int error_number) { return std::strerror(error_number); }

int ConnectTcp(const std::string& host, std::uint16_t port, int timeout_ms, std::string& error,
               int* error_number) {
  if (error_number) *error_number = 0;
  AddrList list = Resolve(host, port, false, error);
  if (!list) return -1;
  // One deadline serves all addresses: with 5000 ms, a first address refused after 3000 leaves the
  // second 2000.
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  int last_error = ECONNREFUSED;
  const int fd = FirstSocket(list, last_error, [&](int sock, const addrinfo& a) {
    int rc = connect(sock, a.ai_addr, a.ai_addrlen) == 0 ? 0 : errno;
    // After EINTR the connect carries on in the background, so it is waited for like EINPROGRESS
    // rather than called again.
    if (rc == EINPROGRESS || rc == EINTR) rc = FinishConnect(sock, deadline);
    if (rc == 0) SetNoDelay(sock);
    return rc;
  });
  if (fd >= 0) return fd;
  error = ErrnoText(last_error);
  if (error_number) *error_number = last_error;
  return -1;
}

int ListenTcp(const std::string& address, std::uint16_t port, std::string& error) {
  AddrList list = Resolve(address, port, true, error);
  if (!list) return -1;
  int last_error = EADDRNOTAVAIL;
  const int fd = FirstSocket(list, last_error, [](int sock, const addrinfo& a) {
    const int on = 1, off = 0;
    // Lets a restarted host bind the port again while old connections linger in TIME_WAIT.
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // On the IPv6 wildcard, take IPv4 callers as well.
    if (a.ai_family == AF_INET6) setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    return bind(sock, a.ai_addr, a.ai_addrlen) == 0 && listen(sock, 4) == 0 ? 0 : errno;
  });
  if (fd >= 0) return fd;
  error = ErrnoText(last_error);
  return -1;
}

int AcceptTcp(int listen_fd) {
  for (;;) {
    // Flags are given here because on Linux an accepted socket does not inherit O_NONBLOCK from
    // the listener.
    const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0 && errno == EINTR) continue;
    if (fd < 0) return -1;
    SetNoDelay(fd);
    return fd;
  }
}

std::string PeerAddress(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) < 0 ||
      getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host, sizeof host, service,
                  sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "a caller";
  const std::string h = host;
  // A colon in the host part marks IPv6, whose brackets keep the port apart: "::1" and "4711" give
  // "[::1]:4711".
  return (h.find(':') != std::string::npos ? "[" + h + "]" : h) + ":" + service;
}

// Reports the port the system picked when a socket was bound to port 0.
std::uint16_t LocalPort(int fd) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) < 0) return 0;
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  if (addr.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
  return 0;
}

}  // namespace host
