#include "host/lines/tty_device_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/lines/socket_util.h"
#include "host/lines/tty_settings.h"

namespace host {

TtyDeviceLine::TtyDeviceLine(std::string path)
    : StreamLine(Kind::kTerminal, Telnet::kOff), path_(std::move(path)) {}

TtyDeviceLine::~TtyDeviceLine() {
  if (!connected()) return;
  if (break_on_) ioctl(fd(), TIOCCBRK);
  if (have_original_) tcsetattr(fd(), TCSANOW, &original_);
}

bool TtyDeviceLine::Open(std::string& error) {
  const int fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = ErrnoText(errno);
    return false;
  }
  if (tcgetattr(fd, &original_) < 0) {
    error = ErrnoText(errno);  // not a terminal
    close(fd);
    return false;
  }
  have_original_ = true;
  // The device keeps its own speed and framing; only raw mode is new.
  settings_ = ReadLineSettings(original_);
  initial_ = settings_;
  Attach(fd);
  ApplySettings();
  if (outputs_set_) ApplyOutputs();
  ReadStatus();
  return true;
}

void TtyDeviceLine::Configure(const pc::LineSettings& settings) {
  settings_ = settings;
  ApplySettings();
}

void TtyDeviceLine::ApplySettings() {
  if (!connected()) return;
  termios t = original_;
  tcgetattr(fd(), &t);
  MakeRawTermios(t);
  ApplyLineSettings(t, settings_);
  tcsetattr(fd(), TCSANOW, &t);
  if (settings_.break_on != break_on_) {
    ioctl(fd(), settings_.break_on ? TIOCSBRK : TIOCCBRK);
    break_on_ = settings_.break_on;
  }
}

void TtyDeviceLine::SetOutputs(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
  outputs_set_ = true;
  ApplyOutputs();
}

void TtyDeviceLine::ApplyOutputs() {
  if (!connected()) return;
  // A device without modem lines (a pty, some adapters) refuses these;
  // there is nothing to do about it.
  const int on = (dtr_ ? TIOCM_DTR : 0) | (rts_ ? TIOCM_RTS : 0);
  const int off = (dtr_ ? 0 : TIOCM_DTR) | (rts_ ? 0 : TIOCM_RTS);
  if (on) ioctl(fd(), TIOCMBIS, &on);
  if (off) ioctl(fd(), TIOCMBIC, &off);
}

void TtyDeviceLine::ReadStatus() {
  next_status_ = std::chrono::steady_clock::now() + kStatusInterval;
  pc::ModemInputs in;
  int bits = 0;
  if (!connected()) {
    // The device has gone away: every line is down.
  } else if (ioctl(fd(), TIOCMGET, &bits) < 0) {
    // No modem lines to read: behave as a cable with them tied up.
    in.dcd = in.cts = in.dsr = true;
  } else {
    in.dcd = bits & TIOCM_CAR;
    in.cts = bits & TIOCM_CTS;
    in.dsr = bits & TIOCM_DSR;
    in.ri = bits & TIOCM_RNG;
  }
  inputs_ = in;
}

void TtyDeviceLine::Pump() {
  Transfer();
  if (!connected() || std::chrono::steady_clock::now() >= next_status_) ReadStatus();
}

}  // namespace host
