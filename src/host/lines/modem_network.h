// What the modem's far side is: a network it dials into and that may call
// it.  Over TCP in use (tcp_modem_network.h); tests put an in-process one
// in its place, so that a whole call runs on simulated time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

// One call, dialled or answered.  Destroying it hangs up.
class ModemCall {
 public:
  enum class State {
    kConnecting,  // dialled, no answer yet
    kConnected,
    kBusy,        // the far end refused the call
    kNoAnswer,    // the far end never answered
    kFailed,      // no way through (no such host, no route)
    kEnded,       // was connected; the far end hung up or the line broke
  };

  virtual ~ModemCall() = default;

  virtual State state() = 0;
  // The host's words for a failure or for how the call ended ("Connection
  // refused"); empty while all is well.
  virtual std::string reason() const = 0;
  // Whom the call is with, for messages ("127.0.0.1:2323").
  virtual std::string Describe() const = 0;

  // The data of a connected call.  Bytes that arrived before an end can
  // still be read.
  virtual bool Readable() = 0;
  virtual std::uint8_t Read() = 0;
  virtual void Write(std::uint8_t byte) = 0;

  // Moves bytes between the host and the call without blocking.
  virtual void Pump() {}
  // For the host loop's wait: the descriptor and poll(2) events; -1 when none.
  virtual int fd() const { return -1; }
  virtual short poll_events() const { return 0; }
};

class ModemNetwork {
 public:
  virtual ~ModemNetwork() = default;

  // Starts a call; it gives up by itself after `timeout_ms` without an
  // answer (the modem keeps its own time as well).
  virtual std::unique_ptr<ModemCall> Dial(const std::string& host, std::uint16_t port,
                                          int timeout_ms) = 0;

  // Looks for callers.  While `busy` (the modem has a call, or is dialling)
  // every new caller is turned away; otherwise one caller may wait to be
  // answered, and anyone calling behind him is turned away.
  virtual void Poll(bool busy) = 0;
  // A caller is waiting to be answered.
  virtual bool Ringing() = 0;
  // Takes the waiting caller's call; null when nobody is waiting.
  virtual std::unique_ptr<ModemCall> Answer() = 0;
  // Where callers reach the modem ("127.0.0.1:2323"); empty when nowhere.
  virtual std::string ListenAddress() const { return ""; }

  // For the host loop's wait while no call is on: -1 when none.
  virtual int fd() const { return -1; }
};

}  // namespace host
