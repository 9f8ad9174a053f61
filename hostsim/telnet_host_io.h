// A call from a telnet client: the line under it carries telnet, and the
// session above sees only the caller's data (telnet_codec.h).  Like the
// line under it, it takes Notify() and TryWrite() from any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "hostsim/host_io.h"
#include "hostsim/telnet_codec.h"

namespace hostsim {

class TelnetHostIo final : public HostIo {
 public:
  // Sends the opening offers on `line`, which it then speaks telnet on.
  explicit TelnetHostIo(HostIo& line);

  int ReadByte(int timeout_ms) override { return Read(timeout_ms, false); }
  int ReadByteOrNotice(int timeout_ms) override { return Read(timeout_ms, true); }
  void Notify() override { line_.Notify(); }
  void Write(std::string_view bytes) override;
  bool TryWrite(std::string_view bytes) override;
  void Sleep(int ms) override { line_.Sleep(ms); }
  std::uint64_t NowMs() override { return line_.NowMs(); }
  bool Connected() override { return line_.Connected(); }
  void Hangup() override { line_.Hangup(); }
  void SetTyping(Typing typing) override;
  bool HostEchoes() override { return codec_.host_echoes(); }

  const TelnetCodec& codec() const { return codec_; }

 private:
  int Read(int timeout_ms, bool notices);
  // Sends the codec's answers, if any; with mu_ held.
  void Answer();

  HostIo& line_;
  // The codec's state and the line's order: what a TryWrite sends is
  // encoded as the options stand when it goes out.  The call's thread alone
  // changes the codec, with mu_ held.
  std::mutex mu_;
  TelnetCodec codec_;
  std::string data_;  // taken from the line, not yet read
  std::size_t next_ = 0;
  std::string answers_;
  std::string wire_;
};

}  // namespace hostsim
