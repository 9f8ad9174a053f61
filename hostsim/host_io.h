// The service's end of the line, as the host simulator's code sees it: read
// a byte with a time-out, write bytes, let time pass, hang up.  The same
// session code runs over TCP in real time and in-process on a test's
// simulated clock.
//
// A session that waits for its caller can also be woken by the rest of the
// service (another caller's conference line for it): Notify() from any
// thread makes a ReadByteOrNotice() that waits, or the next one, return
// kNotice.  Plain ReadByte() never returns kNotice; the notice waits.
// Where the session lets it, the rest of the service may also write a line
// to the caller itself (TryWrite), so that his session need not wake.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hostsim {

constexpr int kTimeout = -1;  // ReadByte: nothing arrived in time
constexpr int kHangup = -2;   // ReadByte: the caller is gone
constexpr int kNotice = -3;   // ReadByteOrNotice: Notify() was called

class HostIo {
 public:
  virtual ~HostIo() = default;
  // The next byte from the caller, kTimeout, or kHangup.
  virtual int ReadByte(int timeout_ms) = 0;
  // ReadByte, or kNotice once Notify() has been called since the last
  // kNotice.  A line that cannot be woken (a wrapper round another, used
  // only while the session itself is busy) never reports a notice.
  virtual int ReadByteOrNotice(int timeout_ms) { return ReadByte(timeout_ms); }
  // Safe from any thread, at any time while the line exists.
  virtual void Notify() {}
  virtual void Write(std::string_view bytes) = 0;
  // From any thread, never waiting: `bytes` are on their way to the caller,
  // ahead of anything written after, and true; or nothing of them is
  // written and false, when the line is busy with the call's own output or
  // the caller's side takes no more.  What the caller's side took only in
  // part is finished by the call's next write or its wait in
  // ReadByteOrNotice, so it is for while the session waits there.  A line
  // that cannot (the default) always says false.
  virtual bool TryWrite(std::string_view /*bytes*/) { return false; }
  void WriteByte(std::uint8_t b) {
    const char c = static_cast<char>(b);
    Write(std::string_view(&c, 1));
  }
  virtual void Sleep(int ms) = 0;
  virtual std::uint64_t NowMs() = 0;
  virtual bool Connected() = 0;
  // Drops the carrier: the call ends.
  virtual void Hangup() = 0;

  // Who shows the caller what he types, on a line that can ask the caller's
  // terminal (a telnet client): the host, by echoing what it takes, or the
  // terminal, which then edits the line itself and sends it whole.  A line
  // that cannot ask leaves it to the host.
  enum class Typing { kHostEchoes, kCallerEdits };
  virtual void SetTyping(Typing) {}
  // False when the caller's terminal shows his typing itself (it was asked
  // to, or refused the host's echo): the host then echoes nothing.
  virtual bool HostEchoes() { return true; }
};

}  // namespace hostsim
