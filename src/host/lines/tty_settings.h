// How the UART's speed and framing map onto a termios device.
#pragma once

#include <termios.h>

#include <cstdint>

#include "pc/serial_line.h"

namespace host {

struct TtySpeed {
  speed_t code;          // B9600 ...
  std::uint32_t bps;     // 9600 ...
};

// The standard speed nearest to `bps` (by ratio, so 28800 goes to 38400
// rather than 19200).
TtySpeed NearestTtySpeed(std::uint32_t bps);

// Raw mode: no echo, no line editing, no translation, no flow control, and
// CLOCAL so that opening and reading never wait for carrier (carrier is read
// through the modem-status ioctl instead).
void MakeRawTermios(termios& t);

// The speed and framing a device is set to, as the UART would hold them:
// the divisor of the nearest whole division of 115200 (a speed the UART
// cannot reach gives the nearest it can; an unknown speed, or none, gives
// 12, 9600), word length, parity and stop bits.
pc::LineSettings ReadLineSettings(const termios& t);

// Speed, word length, parity (mark and space through CMSPAR) and stop bits.
// A divisor of 0 leaves the speed as it was.
void ApplyLineSettings(termios& t, const pc::LineSettings& settings);

}  // namespace host
