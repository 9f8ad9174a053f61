/*
 * Carries modem calls over TCP in both directions. Dial returns a call at once while a detached
 * thread connects; the two share a Connecting record, and the call picks up the result when its
 * State or Pump is next run. For incoming calls, Pump keeps one caller in waiting_fd_ until Answer
 * turns it into a call. A descriptor has one owner at a time, and whoever passes it on sets its
 * own copy to -1.
 */
#include "host/lines/tcp_modem_network.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>

#include "host/lines/socket_util.h"
#include "host/lines/stream_line.h"
#include "host/lines/tcp_client_line.h"

namespace host {

namespace {

// A connected socket as a call sees it: the stream line's buffers and its
// telnet handling.  The modem reports for it, so it tells the user nothing.
class CallSocket final : public StreamLine {
 public:
  explicit CallSocket(std::string whom)
      : StreamLine(Kind::kSocket, Telnet::kWatch), whom_(std::move(whom)) {
    set_report_loss(false);
  }
  // There is nothing to connect here: the socket arrives through Take, and this just says whether
  // it is still up.
  bool Open(std::string& /*error*/) override { return connected(); }
  void Take(int fd) { Attach(fd); }
  std::string Describe() const override { return whom_; }

 private:
  const std::string whom_;
};

// What the connecting thread leaves for the call.
struct Connecting {
  // Guards the fields below. Whichever side takes the lock first, the thread setting done or the
  // call setting abandoned, settles who must close the descriptor.
  std::mutex mu;
  bool done = false;
  bool abandoned = false;  // the call was hung up before the connect finished
  int fd = -1;
  int error_number = 0;
  std::string error;
};

class TcpCall final : public ModemCall {
 public:
  TcpCall(std::string whom, std::shared_ptr<Connecting> connecting)
      : whom_(std::move(whom)), socket_(whom_), connecting_(std::move(connecting)) {}
  // An answered call has no Connecting record. Starting in kConnected keeps Check, which uses that
  // record without testing it, from being run.
  TcpCall(std::string whom, int fd) : whom_(std::move(whom)), socket_(whom_) {
    socket_.Take(fd);
    state_ = State::kConnected;
  }
  // If the thread has finished, a descriptor not yet picked up is closed here; if not, the thread
  // sees abandoned and closes its own. After Check has taken the descriptor it is -1, so it is not
  // closed twice.
  ~TcpCall() override {
    if (!connecting_) return;
    std::lock_guard lock(connecting_->mu);
    if (connecting_->done) {
      if (connecting_->fd >= 0) close(connecting_->fd);
      connecting_->fd = -1;
    } else {
      connecting_->abandoned = true;
    }
  }

  State state() override {
    // A finished connect is picked up before the test for a lost connection, so the caller sees
    // the newest state in one call.
    if (state_ == State::kConnecting) Check();
    if (state_ == State::kConnected && !socket_.connected()) {
      state_ = State::kEnded;
      reason_ = socket_.end_reason();
    }
    return state_;
  }
  std::string reason() const override { return reason_; }
  std::string Describe() const override { return whom_; }
  bool Readable() override { return socket_.Readable(); }
  std::uint8_t Read() override { return socket_.Read(); }
  void Write(std::uint8_t byte) override { socket_.Write(byte); }
  void Pump() override {
    if (state_ == State::kConnecting) Check();
    socket_.Pump();
  }
  int fd() const override { return socket_.fd(); }
  short poll_events() const override { return socket_.poll_events(); }

 private:
  void Check() {
    std::lock_guard lock(connecting_->mu);
    if (!connecting_->done) return;
    if (connecting_->fd >= 0) {
      socket_.Take(connecting_->fd);
      // The socket now belongs to socket_; without this the destructor would close it a second
      // time.
      connecting_->fd = -1;
      state_ = State::kConnected;
    } else {
      reason_ = connecting_->error;
      // The errno value becomes what a phone user would hear: refused is busy, timed out is no
      // answer. The rest fail, including a name that did not resolve, which arrives as 0.
      switch (connecting_->error_number) {
        case ECONNREFUSED: state_ = State::kBusy; break;
        case ETIMEDOUT: state_ = State::kNoAnswer; break;
        default: state_ = State::kFailed; break;
      }
    }
  }

  const std::string whom_;
  CallSocket socket_;
  std::shared_ptr<Connecting> connecting_;
  State state_ = State::kConnecting;
  std::string reason_;
};

}  // namespace

TcpModemNetwork::TcpModemNetwork(std::optional<ListenAt> listen) : listen_(std::move(listen)) {}

TcpModemNetwork::~TcpModemNetwork() {
  if (waiting_fd_ >= 0) close(waiting_fd_);
  if (listen_fd_ >= 0) close(listen_fd_);
}

bool TcpModemNetwork::Open(std::string& error) {
  // Without a listening address there is nothing to bind, and a second Open keeps the port already
  // bound; both count as success.
  if (!listen_ || listen_fd_ >= 0) return true;
  listen_fd_ = ListenTcp(listen_->address, listen_->port, error);
  if (listen_fd_ < 0) {
    error = "cannot answer calls on " + HostAndPort(listen_->address, listen_->port) + ": " + error;
    return false;
  }
  // Asked of the socket and not copied from the request, because a request for port 0 lets the
  // system choose.
  bound_port_ = LocalPort(listen_fd_);
  return true;
}

void TcpModemNetwork::Pump() {
  if (listen_fd_ < 0) return;
  if (waiting_fd_ >= 0) {
    // A caller who hangs up before the answer, or who waits while the
    // modem has started a call of its own, is gone.
    char byte;
    // Peeking leaves any byte the caller has already sent for the call to read later. A result of
    // 0 means the caller hung up; EAGAIN means still there but silent.
    const ssize_t n = recv(waiting_fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    const bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    if (gone || busy_) {
      close(waiting_fd_);
      waiting_fd_ = -1;
    }
  }
  // Empties the accept queue on each Pump. With three callers queued and the modem free, the first
  // is kept and the other two are closed.
  for (;;) {
    const int fd = AcceptTcp(listen_fd_);
    if (fd < 0) return;
    if (busy_ || waiting_fd_ >= 0) {
      close(fd);  // the line is busy
      continue;
    }
    waiting_fd_ = fd;
    waiting_from_ = PeerAddress(fd);
  }
}

std::unique_ptr<ModemCall> TcpModemNetwork::Dial(const std::string& host, std::uint16_t port,
                                                 int timeout_ms) {
  auto connecting = std::make_shared<Connecting>();
  // Everything is captured by value because the detached thread may outlive both the call and this
  // network. The lock is taken after ConnectTcp returns, so the call never waits on it for the
  // length of a connect.
  std::thread([connecting, host, port, timeout_ms] {
    std::string error;
    int error_number = 0;
    const int fd = ConnectTcp(host, port, timeout_ms, error, &error_number);
    std::lock_guard lock(connecting->mu);
    if (connecting->abandoned) {
      if (fd >= 0) close(fd);
      return;
    }
    connecting->done = true;
    connecting->fd = fd;
    connecting->error = error;
    connecting->error_number = error_number;
  }).detach();
  return std::make_unique<TcpCall>(HostAndPort(host, port), std::move(connecting));
}

std::unique_ptr<ModemCall> TcpModemNetwork::Answer() {
  if (waiting_fd_ < 0) return nullptr;
  const int fd = waiting_fd_;
  // Given up before the call is made, so Ringing turns false and neither Pump nor the destructor
  // closes the answered socket.
  waiting_fd_ = -1;
  return std::make_unique<TcpCall>(waiting_from_, fd);
}

std::string TcpModemNetwork::ListenAddress() const {
  // Empty until Open has bound the port, since bound_port_ is not known before then.
  if (!listen_ || listen_fd_ < 0) return "";
  return HostAndPort(listen_->address, bound_port_);
}

}  // namespace host
