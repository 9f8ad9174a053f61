// What a UART is wired to: the host side of a serial line.  The host layer
// provides the real ones (a tty device, TCP, a program on a pty); tests use
// an in-process loopback.  The machine hands bytes over one at a time: a
// received byte is taken only when the UART's receiver is free, so unread
// bytes wait in the line instead of overrunning the UART.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/clock.h"

namespace pc {

// Speed and framing as the UART is programmed: the divisor of the
// 1.8432 MHz / 16 clock, LCR's word length, parity and stop bits.
struct LineSettings {
  static constexpr std::uint32_t kUartClock = 115200;  // 1.8432 MHz / 16

  std::uint16_t divisor = 12;
  int data_bits = 8;
  char parity = 'N';  // N, O, E, M (mark) or S (space)
  int stop_bits = 1;
  bool break_on = false;

  // Bits per second; 0 when the divisor is 0 (the UART then stands still).
  std::uint32_t bits_per_second() const { return divisor ? kUartClock / divisor : 0; }
  // How long one character takes on the wire: start bit, data, parity, stop.
  Nanos char_time() const;

  bool operator==(const LineSettings&) const = default;
};

// The modem's status lines as the UART's MSR sees them.
struct ModemInputs {
  bool dcd = false;  // carrier detect
  bool cts = false;  // clear to send
  bool dsr = false;  // data set ready
  bool ri = false;   // ring indicator

  bool operator==(const ModemInputs&) const = default;
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // Line to UART: is a received byte waiting, and take it.
  virtual bool Readable() = 0;
  virtual std::uint8_t Read() = 0;
  // Both at once, for the UART's receiver: false when nothing waits.  A
  // line whose two calls are cheap together says so here.
  virtual bool TakeByte(std::uint8_t& byte) {
    if (!Readable()) return false;
    byte = Read();
    return true;
  }

  // UART to line: one byte leaves the transmitter.
  virtual void Write(std::uint8_t byte) = 0;

  // The settings the line had before the machine came to it (a real
  // device's own speed and framing, as another program left them): the
  // UART starts with these instead of its power-on 9600 8N1.  Nothing for
  // a line that has no settings of its own.
  virtual std::optional<LineSettings> InitialSettings() const { return std::nullopt; }
  // The program changed speed or framing (a real device follows it).
  virtual void Configure(const LineSettings&) {}
  // The program changed DTR or RTS.
  virtual void SetOutputs(bool /*dtr*/, bool /*rts*/) {}
  virtual ModemInputs Inputs() = 0;

  // A line that wants the UART to deliver bytes no faster than the
  // programmed speed (a simulated modem link) says so here.
  virtual bool paced() const { return false; }

  // What the line is, for messages ("tcp:host:23", "loopback").
  virtual std::string Describe() const = 0;
};

}  // namespace pc
