// Stands at the I/O addresses of a COM port that has no line behind it.  It
// reads as an empty bus reads (0xFF, so the program finds no UART, as it
// would without the probe) and remembers that the program looked, so that
// the host can tell the user afterwards which option gives the port a line.
#pragma once

#include <cstdint>

#include "pc/port_bus.h"

namespace host {

class MissingPortProbe final : public pc::PortDevice {
 public:
  std::uint8_t In(std::uint16_t /*port*/) override {
    looked_ = true;
    return 0xFF;
  }
  void Out(std::uint16_t /*port*/, std::uint8_t /*value*/) override { looked_ = true; }

  bool looked() const { return looked_; }

 private:
  bool looked_ = false;
};

}  // namespace host
