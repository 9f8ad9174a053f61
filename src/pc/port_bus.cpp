/*
 * Sends port reads and writes to the device that claims the port. Claim and Release both recompute
 * the table for ports below 400h, so a lookup there is one index; higher ports walk the claims
 * from the newest back.
 */
#include "pc/port_bus.h"

#include <algorithm>

namespace pc {

void PortBus::Claim(std::uint16_t first, std::uint16_t last, PortDevice* device) {
  ranges_.push_back({first, last, device});
  Rebuild();
}

void PortBus::Release(PortDevice* device) {
  // Drops all of the device's ranges; older claims they covered answer again after Rebuild.
  std::erase_if(ranges_, [device](const Range& r) { return r.device == device; });
  Rebuild();
}

PortDevice* PortBus::Search(std::uint16_t port) const {
  for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it)
    if (port >= it->first && port <= it->last) return it->device;
  return nullptr;
}

void PortBus::Rebuild() {
  for (std::uint16_t port = 0; port < kDirectPorts; ++port) direct_[port] = Search(port);
}

std::uint16_t PortBus::In16(std::uint16_t port) {
  std::uint16_t lo = In8(port);
  // The cast wraps the port: a word at FFFFh takes its high byte from port 0.
  std::uint16_t hi = In8(static_cast<std::uint16_t>(port + 1));
  return static_cast<std::uint16_t>(lo | (hi << 8));
}

void PortBus::Out16(std::uint16_t port, std::uint16_t value) {
  Out8(port, static_cast<std::uint8_t>(value));
  Out8(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

}  // namespace pc
