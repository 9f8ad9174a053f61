// A serial line on this computer: what sits behind one of the machine's COM
// ports.  The machine sees it as a pc::SerialLine; the host loop also pumps
// it (non-blocking I/O between the host and the line's buffers) and waits on
// its descriptor when the machine is idle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pc/serial_line.h"

namespace host {

class PhoneBook;

class HostLine : public pc::SerialLine {
 public:
  // Makes the connection (or starts listening).  On failure returns false
  // and leaves the host's reason in `error` ("Connection refused").
  virtual bool Open(std::string& error) = 0;

  // Moves bytes between the host and the line's buffers without blocking:
  // accepts a waiting caller, reads what has arrived, writes what is queued,
  // notices a hang-up.  Called from the host loop.
  virtual void Pump() = 0;

  // The descriptor to wait on for input (and the events to wait for, as for
  // poll(2): POLLIN, plus POLLOUT while output is queued); -1 when none.
  virtual int fd() const = 0;
  virtual short poll_events() const = 0;

  // Messages for the user of the host since the last call, appended to
  // `out`: a connection that failed or ended by itself, and why.
  virtual void TakeNotices(std::vector<std::string>& /*out*/) {}
};

// What some lines need beyond their spec.
struct LineContext {
  // The machine's clock, for lines that keep time (the modem).
  const pc::Clock* clock = nullptr;
  // The modem's phone book; null when there is none.
  const PhoneBook* phone_book = nullptr;
};

// Makes the line a --comN= option names:
//   tcp:HOST:PORT     TCP client (telnet handled when the peer speaks it)
//   telnet:HOST:PORT  TCP client that speaks telnet from the start
//   listen:PORT       waits for one caller on a TCP port of 127.0.0.1
//   listen:ADDR:PORT  the same on another address (0.0.0.0: every one)
//   modem             a Hayes modem that dials out over TCP
//   modem:listen=[ADDR:]PORT  the same, answering callers on a TCP port too
//   exec:COMMAND      a program run by /bin/sh on a pseudo-terminal, with
//                     the terminal settings of a login
//   exec-raw:COMMAND  the same on a raw terminal, for programs that speak a
//                     protocol of their own
//   /dev/...          a serial device (termios; DTR, RTS, DCD, CTS are real)
// Returns null and sets `error` for a spec it does not understand.
std::unique_ptr<HostLine> MakeHostLine(const std::string& spec, std::string& error,
                                       const LineContext& context = {});

}  // namespace host
