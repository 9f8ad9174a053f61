#include "hostsim/tcp_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "hostsim/tcp_host_io.h"
#include "hostsim/telnet_host_io.h"

namespace hostsim {

namespace {

// What the kernel keeps for one call on its way out: a caller who reads
// nothing ties up no more than this of the machine's memory.
constexpr int kSendBuffer = 128 * 1024;

constexpr std::string_view kClosing = "\r\n\r\nThe service is closing.  Goodbye.\r\n";

std::string Address(const sockaddr_in& a) {
  char text[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

}  // namespace

// One call's thread and, while its session runs, its line.
struct TcpListener::Line {
  std::thread thread;
  TcpHostIo* io = nullptr;  // under mu_
  bool done = false;        // under mu_
};

TcpListener::TcpListener(std::vector<ListeningPort> ports, Service& service,
                         const SessionOptions& options)
    : ports_(std::move(ports)), service_(service), options_(options) {
  if (pipe2(stop_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) stop_pipe_[0] = stop_pipe_[1] = -1;
}

TcpListener::~TcpListener() {
  CutAll();
  Reap(true);
  for (int fd : stop_pipe_)
    if (fd >= 0) close(fd);
}

void TcpListener::Stop() {
  const char c = 's';
  if (stop_pipe_[1] >= 0) [[maybe_unused]] const ssize_t n = write(stop_pipe_[1], &c, 1);
}

bool TcpListener::Run(bool once) {
  bool ok = true;
  // The stop pipe first (poll passes over it when there is none), then the
  // ports.
  std::vector<pollfd> p{{stop_pipe_[0], POLLIN, 0}};
  for (const ListeningPort& port : ports_) p.push_back({port.fd, POLLIN, 0});
  std::size_t turn = 0;  // the port looked at first, so that none starves another
  for (;;) {
    if (poll(p.data(), p.size(), -1) < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (p[0].revents) break;
    const ListeningPort* ready = nullptr;
    for (std::size_t i = 0; i < ports_.size() && !ready; ++i) {
      const std::size_t k = (turn + i) % ports_.size();
      if (p[k + 1].revents) ready = &ports_[k];
    }
    if (!ready) continue;
    turn = static_cast<std::size_t>(ready - ports_.data()) + 1;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    const int fd = accept4(ready->fd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      service_.Log(std::string("accept: ") + std::strerror(errno));
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors or memory for now: calls that end give some back.
        poll(nullptr, 0, 100);
        continue;
      }
      ok = false;
      break;
    }
    Reap(false);
    Answer(fd, Address(addr), ready->telnet);
    if (once) {
      // The one call is served; the program ends when it is over.
      std::unique_lock lock(mu_);
      ended_.wait(lock, [this] { return lines_.empty() || lines_.front()->done; });
      break;
    }
  }
  CutAll();
  Reap(true);
  return ok;
}

void TcpListener::Answer(int fd, const std::string& address, bool telnet) {
  const std::string from = telnet ? address + " by telnet" : address;
  std::unique_ptr<Caller> caller = service_.Admit(from);
  if (!caller) {
    const std::string full = ServiceFullText();
    [[maybe_unused]] const ssize_t n =
        send(fd, full.data(), full.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(fd, SHUT_RDWR);
    close(fd);
    service_.Log("call from " + from + " refused: all " + std::to_string(service_.max_callers()) +
                 " lines are busy");
    return;
  }
  const int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
  auto line = std::make_unique<Line>();
  Line* l = line.get();
  std::lock_guard lock(mu_);
  try {
    l->thread = std::thread([this, l, fd, telnet, caller = std::move(caller)]() mutable {
      {
        TcpHostIo io(fd, options_.idle_timeout_ms);
        {
          std::lock_guard lock(mu_);
          l->io = &io;
          if (stopping_) io.Cut(kClosing);
        }
        if (telnet) {
          TelnetHostIo telnet_io(io);
          RunSession(telnet_io, options_, *caller);
        } else {
          RunSession(io, options_, *caller);
        }
        caller.reset();
        std::lock_guard lock(mu_);
        l->io = nullptr;
      }
      std::lock_guard lock(mu_);
      l->done = true;
      ended_.notify_all();
    });
  } catch (const std::system_error& e) {
    // No thread for it (the machine is out of them): like a busy line.
    service_.Log("call from " + from + " refused: " + e.what());
    close(fd);
    return;
  }
  lines_.push_back(std::move(line));
}

void TcpListener::Reap(bool all) {
  std::unique_lock lock(mu_);
  for (;;) {
    for (auto it = lines_.begin(); it != lines_.end();) {
      if (!(*it)->done) {
        ++it;
        continue;
      }
      std::unique_ptr<Line> line = std::move(*it);
      it = lines_.erase(it);
      lock.unlock();
      line->thread.join();
      lock.lock();
    }
    if (!all || lines_.empty()) return;
    // A call may have ended while an earlier one was being joined.
    ended_.wait(lock, [this] {
      return std::any_of(lines_.begin(), lines_.end(), [](const auto& l) { return l->done; });
    });
  }
}

void TcpListener::CutAll() {
  std::lock_guard lock(mu_);
  stopping_ = true;
  service_.Close();
  for (auto& line : lines_)
    if (line->io) line->io->Cut(kClosing);
}

}  // namespace hostsim
