// A line on a real serial device (a path such as /dev/ttyUSB0).  The UART
// starts with the speed and framing the device has when it is opened (what
// another program left on it); from then on the UART's settings go to the
// device through termios, DTR and RTS are the
// device's own, and DCD, CTS, DSR and RI are read from it.  The device's
// settings are put back when the line is destroyed.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>

#include "host/lines/stream_line.h"

namespace host {

class TtyDeviceLine final : public StreamLine {
 public:
  explicit TtyDeviceLine(std::string path);
  ~TtyDeviceLine() override;

  bool Open(std::string& error) override;
  // What the device was set to when it was opened.
  std::optional<pc::LineSettings> InitialSettings() const override { return initial_; }
  void Configure(const pc::LineSettings& settings) override;
  void SetOutputs(bool dtr, bool rts) override;
  pc::ModemInputs Inputs() override { return inputs_; }
  // Moves bytes, and reads the modem-status lines every few milliseconds.
  void Pump() override;
  std::string Describe() const override { return path_; }

 private:
  static constexpr std::chrono::milliseconds kStatusInterval{4};

  void ApplySettings();
  void ApplyOutputs();
  void ReadStatus();

  const std::string path_;
  termios original_{};
  bool have_original_ = false;
  pc::LineSettings settings_{};
  std::optional<pc::LineSettings> initial_;
  bool dtr_ = false, rts_ = false;
  bool outputs_set_ = false;  // the program has written DTR and RTS
  bool break_on_ = false;     // the device is sending a break
  pc::ModemInputs inputs_{};
  std::chrono::steady_clock::time_point next_status_{};
};

}  // namespace host
