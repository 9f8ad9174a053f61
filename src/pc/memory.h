// Conventional memory, the BIOS data area and the video memory window, as
// one real-mode address space (segment:offset, 20-bit linear addresses).
//
// A device may take over part of the space (a planar graphics adapter at
// A000h does); everything else is plain RAM that tests can read directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

constexpr std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
  return ((static_cast<std::uint32_t>(segment) << 4) + offset) & 0xFFFFF;
}

class MemoryDevice {
 public:
  virtual ~MemoryDevice() = default;
  virtual std::uint8_t Read(std::uint32_t linear) = 0;
  virtual void Write(std::uint32_t linear, std::uint8_t value) = 0;
};

class Memory {
 public:
  static constexpr std::uint32_t kSize = 0x100000;

  Memory();

  std::uint8_t Read8(std::uint32_t linear) const;
  void Write8(std::uint32_t linear, std::uint8_t value);
  std::uint16_t Read16(std::uint32_t linear) const;
  void Write16(std::uint32_t linear, std::uint16_t value);
  std::uint32_t Read32(std::uint32_t linear) const;
  void Write32(std::uint32_t linear, std::uint32_t value);
  // A block move into memory (REP MOVSW from the program's data).
  void CopyIn(std::uint32_t linear, const std::uint8_t* src, std::size_t n);

  // Plain RAM behind a linear address, for code that works on a block of
  // memory the way a real-mode program holds a far pointer.  Not valid for
  // a range a device has taken over.
  std::uint8_t* Ptr(std::uint32_t linear) { return &ram_[linear & (kSize - 1)]; }
  const std::uint8_t* Ptr(std::uint32_t linear) const { return &ram_[linear & (kSize - 1)]; }

  void Map(std::uint32_t first, std::uint32_t last, MemoryDevice* device);
  void Unmap(MemoryDevice* device);

 private:
  MemoryDevice* DeviceAt(std::uint32_t linear) const;

  struct Mapping {
    std::uint32_t first, last;
    MemoryDevice* device;
  };
  std::vector<std::uint8_t> ram_;
  std::vector<Mapping> mappings_;
};

// Addresses in the BIOS data area (segment 0040h) that the machine keeps.
namespace bda {
constexpr std::uint32_t kComPorts = 0x400;        // 4 words: COM1..COM4 base
constexpr std::uint32_t kEquipment = 0x410;       // word
constexpr std::uint32_t kKbdHead = 0x41A;         // word: offset in 0040h
constexpr std::uint32_t kKbdTail = 0x41C;         // word
constexpr std::uint32_t kKbdBuffer = 0x41E;       // 16 words
constexpr std::uint32_t kVideoMode = 0x449;       // byte
constexpr std::uint32_t kColumns = 0x44A;         // word
constexpr std::uint32_t kPageSize = 0x44C;        // word
constexpr std::uint32_t kPageStart = 0x44E;       // word
constexpr std::uint32_t kCursorPos = 0x450;       // 8 words: page 0..7, low col, high row
constexpr std::uint32_t kCursorShape = 0x460;     // word: low end line, high start line
constexpr std::uint32_t kActivePage = 0x462;      // byte
constexpr std::uint32_t kCrtcBase = 0x463;        // word: 3D4h colour, 3B4h mono
constexpr std::uint32_t kModeControl = 0x465;     // byte: last value of 3x8h
constexpr std::uint32_t kTickCount = 0x46C;       // dword: ticks since midnight
constexpr std::uint32_t kMidnightFlag = 0x470;    // byte
constexpr std::uint32_t kKbdBufferStart = 0x480;  // word: offset in 0040h
constexpr std::uint32_t kKbdBufferEnd = 0x482;    // word
constexpr std::uint32_t kRowsMinusOne = 0x484;    // byte
constexpr std::uint32_t kCharHeight = 0x485;      // word
// Ticks in a day: the counter wraps from 0x1800B0 to 0 at midnight.
constexpr std::uint32_t kTicksPerDay = 0x1800B0;
}  // namespace bda

}  // namespace pc
