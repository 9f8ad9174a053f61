// The host simulator over a TCP connection, in real time.
#pragma once

#include "hostsim/host_io.h"

namespace hostsim {

class TcpHostIo final : public HostIo {
 public:
  explicit TcpHostIo(int fd) : fd_(fd) {}
  ~TcpHostIo() override;
  int ReadByte(int timeout_ms) override;
  void Write(std::string_view bytes) override;
  void Sleep(int ms) override;
  std::uint64_t NowMs() override;
  bool Connected() override { return fd_ >= 0; }
  void Hangup() override;

 private:
  int fd_;
  unsigned char buffer_[4096];
  int have_ = 0, next_ = 0;
};

}  // namespace hostsim
