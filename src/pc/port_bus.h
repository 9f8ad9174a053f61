// The I/O port bus.  Devices claim port ranges; a read of a port nobody
// claims floats high and reads 0xFF, which is how a missing UART shows.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t In(std::uint16_t port) = 0;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
};

class PortBus {
 public:
  // `device` answers ports first..last; a later claim on the same port wins.
  void Claim(std::uint16_t first, std::uint16_t last, PortDevice* device);
  void Release(PortDevice* device);

  // The device that answers `port`, or null.
  PortDevice* DeviceAt(std::uint16_t port) const { return Find(port); }

  std::uint8_t In8(std::uint16_t port) {
    PortDevice* d = Find(port);
    return d ? d->In(port) : 0xFF;
  }
  void Out8(std::uint16_t port, std::uint8_t value) {
    if (PortDevice* d = Find(port)) d->Out(port, value);
  }
  // A word goes out as two bytes: low byte to the port, high byte to port+1
  // (so an index port gets the index, its data port the data).
  std::uint16_t In16(std::uint16_t port);
  void Out16(std::uint16_t port, std::uint16_t value);

 private:
  struct Range {
    std::uint16_t first, last;
    PortDevice* device;
  };
  PortDevice* Find(std::uint16_t port) const {
    return port < kDirectPorts ? direct_[port] : Search(port);
  }
  PortDevice* Search(std::uint16_t port) const;
  void Rebuild();

  // The PC's own devices sit below 400h: those ports are looked up in a
  // table, the rest by searching the claims.
  static constexpr std::uint16_t kDirectPorts = 0x400;
  std::vector<Range> ranges_;  // searched newest first
  std::vector<PortDevice*> direct_ = std::vector<PortDevice*>(kDirectPorts, nullptr);
};

}  // namespace pc
