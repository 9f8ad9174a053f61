#include "pc/memory.h"

#include <algorithm>

namespace pc {

Memory::Memory() : ram_(kSize, 0) {}

MemoryDevice* Memory::DeviceAt(std::uint32_t linear) const {
  for (auto it = mappings_.rbegin(); it != mappings_.rend(); ++it)
    if (linear >= it->first && linear <= it->last) return it->device;
  return nullptr;
}

std::uint8_t Memory::Read8(std::uint32_t linear) const {
  linear &= kSize - 1;
  if (!mappings_.empty())
    if (MemoryDevice* d = DeviceAt(linear)) return d->Read(linear);
  return ram_[linear];
}

void Memory::Write8(std::uint32_t linear, std::uint8_t value) {
  linear &= kSize - 1;
  if (!mappings_.empty())
    if (MemoryDevice* d = DeviceAt(linear)) return d->Write(linear, value);
  ram_[linear] = value;
}

std::uint16_t Memory::Read16(std::uint32_t linear) const {
  return static_cast<std::uint16_t>(Read8(linear) | (Read8(linear + 1) << 8));
}

void Memory::Write16(std::uint32_t linear, std::uint16_t value) {
  Write8(linear, static_cast<std::uint8_t>(value));
  Write8(linear + 1, static_cast<std::uint8_t>(value >> 8));
}

std::uint32_t Memory::Read32(std::uint32_t linear) const {
  return Read16(linear) | (static_cast<std::uint32_t>(Read16(linear + 2)) << 16);
}

void Memory::Write32(std::uint32_t linear, std::uint32_t value) {
  Write16(linear, static_cast<std::uint16_t>(value));
  Write16(linear + 2, static_cast<std::uint16_t>(value >> 16));
}

void Memory::Map(std::uint32_t first, std::uint32_t last, MemoryDevice* device) {
  mappings_.push_back({first, last, device});
}

void Memory::Unmap(MemoryDevice* device) {
  std::erase_if(mappings_, [device](const Mapping& m) { return m.device == device; });
}

}  // namespace pc
