// What every host line behind a file descriptor shares: a connection that is
// up or down, a queue of received bytes the machine takes one at a time, a
// queue of bytes to send that Pump() writes without blocking, and, for TCP,
// the telnet codec between the wire and the data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_line.h"
#include "host/lines/byte_queue.h"
#include "host/lines/telnet_codec.h"

namespace host {

class StreamLine : public HostLine {
 public:
  ~StreamLine() override;
  StreamLine(const StreamLine&) = delete;
  StreamLine& operator=(const StreamLine&) = delete;

  bool Readable() override { return !received_.empty(); }
  std::uint8_t Read() override { return received_.empty() ? 0 : received_.Pop(); }
  bool TakeByte(std::uint8_t& byte) override {
    if (received_.empty()) return false;
    byte = received_.Pop();
    return true;
  }
  // Queued for Pump(); dropped while there is no connection, as a modem
  // without carrier sends nothing.
  void Write(std::uint8_t byte) override;
  // Carrier, clear-to-send and data-set-ready follow the connection.
  pc::ModemInputs Inputs() override;
  void Pump() override { Transfer(); }
  int fd() const override { return fd_; }
  short poll_events() const override;

  void TakeNotices(std::vector<std::string>& out) override;

  bool connected() const { return fd_ >= 0; }
  // Why the last connection ended by itself: the host's reason for a
  // broken connection, empty when the far end closed it.
  const std::string& end_reason() const { return end_reason_; }
  bool ended_by_itself() const { return ended_by_itself_; }
  // Bytes waiting to go out, for tests and status displays.
  std::size_t queued_output() const { return to_send_.size(); }

 protected:
  enum class Kind { kSocket, kTerminal };
  enum class Telnet { kOff, kWatch, kAlways };

  StreamLine(Kind kind, Telnet telnet) : kind_(kind), telnet_(telnet) {}

  // A connection is made on `fd` (non-blocking; the line owns it now).
  void Attach(int fd);
  // The connection ends: carrier drops, unsent bytes are dropped, bytes
  // already received stay readable.
  void Close();
  // The connection ended by itself (the far end closed it, or it broke
  // with `reason`): closed as above, and the user is told.
  void Lost(const std::string& reason);
  // A message for the user of the host.
  void Notice(const std::string& text) { notices_.push_back(text); }
  // Whether Lost() tells the user; lines whose owner reports for them turn
  // it off.
  void set_report_loss(bool report) { report_loss_ = report; }
  // Reads what has arrived, writes what is queued, notices the peer's close.
  void Transfer();

 private:
  // Received bytes wait here; beyond this much the line stops reading and
  // lets the host's buffers (and TCP's flow control) hold the rest.
  static constexpr std::size_t kReceiveLimit = 64 * 1024;

  void ReceiveAvailable();
  void SendQueued();
  ssize_t SendSome(const std::uint8_t* bytes, std::size_t n);

  const Kind kind_;
  const Telnet telnet_;
  int fd_ = -1;
  ByteQueue received_;
  ByteQueue to_send_;
  std::optional<TelnetCodec> codec_;
  std::string end_reason_;
  bool ended_by_itself_ = false;
  bool report_loss_ = true;
  std::vector<std::string> notices_;
  std::vector<std::uint8_t> scratch_data_, scratch_wire_;
};

}  // namespace host
