/*
 * Moves bytes between a descriptor and two queues, through the telnet codec when there is one.
 * Attach starts a connection, Write adds to the output queue, and Transfer reads and then writes
 * until the descriptor would block. Close ends a connection on request and Lost ends one that
 * failed or was hung up. A descriptor of 0 or more is the sole mark of being connected, and the
 * methods test it first.
 */
#include "host/lines/stream_line.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "host/lines/socket_util.h"

namespace host {

StreamLine::~StreamLine() {
  if (fd_ >= 0) ::close(fd_);
}

void StreamLine::Attach(int fd) {
  // The old connection is closed first; what it had received stays in the queue, ahead of the new
  // connection's bytes.
  if (fd_ >= 0) Close();
  fd_ = fd;
  end_reason_.clear();
  ended_by_itself_ = false;
  to_send_.Clear();
  codec_.reset();
  if (telnet_ != Telnet::kOff) {
    // A new codec for each connection, so no negotiation state carries over. Its opening commands
    // are queued here, ahead of any byte from Write.
    codec_.emplace(telnet_ == Telnet::kAlways ? TelnetCodec::Start::kTelnet
                                              : TelnetCodec::Start::kDetect);
    scratch_wire_.clear();
    codec_->Begin(scratch_wire_);
    to_send_.Append(scratch_wire_);
  }
}

void StreamLine::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  to_send_.Clear();
  if (codec_) {
    scratch_data_.clear();
    // While still watching for telnet, the codec may hold back one IAC byte; Finish hands it over
    // as data so that it is not lost with the codec.
    codec_->Finish(scratch_data_);
    received_.Append(scratch_data_);
    codec_.reset();
  }
}

void StreamLine::Lost(const std::string& reason) {
  // A second report for the same connection does nothing, so the first reason stands and the user
  // is told once.
  if (fd_ < 0) return;
  Close();
  end_reason_ = reason;
  ended_by_itself_ = true;
  if (report_loss_)
    Notice(Describe() + ": " + (reason.empty() ? "the far end hung up" : "the connection broke: " + reason));
}

void StreamLine::TakeNotices(std::vector<std::string>& out) {
  out.insert(out.end(), notices_.begin(), notices_.end());
  notices_.clear();
}

void StreamLine::Write(std::uint8_t byte) {
  if (fd_ < 0) return;
  if (!codec_) {
    to_send_.Push(byte);
    return;
  }
  // The scratch vectors are members so that their memory is reused from byte to byte; they must be
  // cleared before each use.
  scratch_wire_.clear();
  codec_->Send(byte, scratch_wire_);
  to_send_.Append(scratch_wire_);
}

pc::ModemInputs StreamLine::Inputs() {
  pc::ModemInputs in;
  in.dcd = in.cts = in.dsr = connected();
  return in;
}

short StreamLine::poll_events() const {
  if (fd_ < 0) return 0;
  short events = 0;
  // With the receive queue full, POLLIN is left out, or poll would keep waking for bytes that are
  // not going to be read.
  if (received_.size() < kReceiveLimit) events |= POLLIN;
  if (!to_send_.empty()) events |= POLLOUT;
  return events;
}

void StreamLine::Transfer() {
  if (fd_ >= 0) ReceiveAvailable();
  // Tested again because receiving may have found the connection lost. Reading first also lets
  // telnet replies go out in the same pass.
  if (fd_ >= 0) SendQueued();
}

void StreamLine::ReceiveAvailable() {
  std::uint8_t buffer[4096];
  // The limit is checked before each read, so the queue can pass it by about one buffer: at 65535
  // bytes another 4096 may still come in.
  while (received_.size() < kReceiveLimit) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n == 0) {
      Lost("");
      return;
    }
    if (n < 0) {
      // A broken connection; a pty whose other side has gone reports EIO,
      // which is its way of saying the program closed it.
      Lost(kind_ == Kind::kTerminal && errno == EIO ? "" : ErrnoText(errno));
      return;
    }
    const auto count = static_cast<std::size_t>(n);
    if (!codec_) {
      received_.Append(buffer, count);
      continue;
    }
    scratch_data_.clear();
    scratch_wire_.clear();
    codec_->Receive(buffer, count, scratch_data_, scratch_wire_);
    received_.Append(scratch_data_);
    to_send_.Append(scratch_wire_);
  }
}

ssize_t StreamLine::SendSome(const std::uint8_t* bytes, std::size_t n) {
  // A socket whose peer has gone must not raise SIGPIPE in the machine.
  if (kind_ == Kind::kSocket) return ::send(fd_, bytes, n, MSG_NOSIGNAL);
  return ::write(fd_, bytes, n);
}

void StreamLine::SendQueued() {
  while (!to_send_.empty()) {
    const ssize_t n = SendSome(to_send_.data(), to_send_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0) {
      Lost(ErrnoText(errno));
      return;
    }
    // A short write removes just what was accepted; the rest keeps its place for the next round or
    // the next Pump.
    to_send_.Consume(static_cast<std::size_t>(n));
  }
}

}  // namespace host
