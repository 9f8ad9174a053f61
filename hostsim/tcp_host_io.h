// The host simulator over a TCP connection, in real time.  Each call has
// one, used by that call's thread alone, except Notify(), TryWrite() and
// Cut(), which any thread may call.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "hostsim/host_io.h"

namespace hostsim {

class TcpHostIo final : public HostIo {
 public:
  static constexpr int kDefaultStallMs = 10 * 60 * 1000;

  // `fd` is a connected socket; it is closed when this object goes.  A
  // caller who takes none of what is sent to him for `stall_ms` is hung up
  // on, so that a caller who never reads holds up nothing but his own call.
  explicit TcpHostIo(int fd, int stall_ms = kDefaultStallMs);
  ~TcpHostIo() override;
  TcpHostIo(const TcpHostIo&) = delete;
  TcpHostIo& operator=(const TcpHostIo&) = delete;

  int ReadByte(int timeout_ms) override { return Read(timeout_ms, false); }
  int ReadByteOrNotice(int timeout_ms) override { return Read(timeout_ms, true); }
  void Notify() override;
  void Write(std::string_view bytes) override;
  bool TryWrite(std::string_view bytes) override;
  void Sleep(int ms) override;
  std::uint64_t NowMs() override;
  bool Connected() override { return !hung_up_; }
  // Drops the connection (the caller sees it end); the socket itself stays
  // open until this object goes, so that Cut() can never reach another.
  void Hangup() override;
  // From another thread: says `farewell` if the socket takes it at once,
  // then ends the call; every wait of the call's thread on the line returns.
  void Cut(std::string_view farewell);

 private:
  int Read(int timeout_ms, bool notices);
  // Sends all of `bytes`, waiting for the caller's side as long as a stall
  // may last; with write_mu_ held.
  void SendAll(std::string_view bytes);
  // Sends what is left of a TryWrite, if anything.
  void FinishTryWrite();
  // Ends the call thread's wait for notices, if it waits (it looks again).
  void Wake();

  const int fd_;
  int wake_fd_ = -1;  // an eventfd that Notify() makes readable
  const int stall_ms_;
  std::atomic<bool> notice_{false};
  std::atomic<bool> hung_up_{false};
  // One writer at a time: the call's thread, or another in TryWrite.
  std::mutex write_mu_;
  // What a TryWrite left unsent (under write_mu_); it goes before anything
  // else.
  std::string rest_;
  std::atomic<bool> has_rest_{false};
  unsigned char buffer_[4096];
  int have_ = 0, next_ = 0;
};

}  // namespace hostsim
