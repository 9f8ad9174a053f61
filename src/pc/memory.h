// Conventional memory, the BIOS data area and the video memory window, as
// one real-mode address space (segment:offset, 20-bit linear addresses).
//
// The space is a table of 4 KB pages.  A page is plain RAM, memory that a
// device owns and lets the processor reach directly (text memory), a
// device that sees every access (EGA/VGA planes behind the graphics
// controller), or nothing at all: there a read floats high (FFh) and a
// write is lost, as on a bus where no card answers.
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
  // Block moves within one page; a device may do them faster than byte by
  // byte, with the same effect.
  virtual void ReadBlock(std::uint32_t linear, std::uint8_t* dst, std::size_t n);
  virtual void WriteBlock(std::uint32_t linear, const std::uint8_t* src, std::size_t n);
  virtual void FillBlock(std::uint32_t linear, std::uint8_t value, std::size_t n);
  // A move from one page of the device to another (or within one), with
  // `dst` below `src` or apart from it: as reading the source, then writing
  // it out.
  virtual void MoveBlock(std::uint32_t dst, std::uint32_t src, std::size_t n);
};

class Memory {
 public:
  static constexpr std::uint32_t kSize = 0x100000;
  static constexpr int kPageShift = 12;
  static constexpr std::uint32_t kPageSize = 1u << kPageShift;
  static constexpr std::uint32_t kPageMask = kPageSize - 1;
  static constexpr int kPages = kSize >> kPageShift;
  // Where adapters put their memory; nothing answers there until one does.
  static constexpr std::uint32_t kVideoFirst = 0xA0000;
  static constexpr std::uint32_t kVideoLast = 0xBFFFF;

  Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  std::uint8_t Read8(std::uint32_t linear) const {
    linear &= kSize - 1;
    const Page& p = pages_[linear >> kPageShift];
    if (p.data) return p.data[linear & kPageMask];
    return p.device ? p.device->Read(linear) : 0xFF;
  }
  void Write8(std::uint32_t linear, std::uint8_t value) {
    linear &= kSize - 1;
    const Page& p = pages_[linear >> kPageShift];
    if (p.data) {
      p.data[linear & kPageMask] = value;
      ++*p.writes;
    } else if (p.device) {
      p.device->Write(linear, value);
    }
  }
  // A word within one page of RAM or direct memory is one access (the BIOS
  // data area is read on every keyboard poll); any other goes byte by byte.
  std::uint16_t Read16(std::uint32_t linear) const {
    linear &= kSize - 1;
    const Page& p = pages_[linear >> kPageShift];
    const std::uint32_t at = linear & kPageMask;
    if (p.data && at != kPageMask) return static_cast<std::uint16_t>(p.data[at] | (p.data[at + 1] << 8));
    return static_cast<std::uint16_t>(Read8(linear) | (Read8(linear + 1) << 8));
  }
  void Write16(std::uint32_t linear, std::uint16_t value) {
    linear &= kSize - 1;
    const Page& p = pages_[linear >> kPageShift];
    const std::uint32_t at = linear & kPageMask;
    if (p.data && at != kPageMask) {
      p.data[at] = static_cast<std::uint8_t>(value);
      p.data[at + 1] = static_cast<std::uint8_t>(value >> 8);
      *p.writes += 2;  // as two byte writes
      return;
    }
    Write8(linear, static_cast<std::uint8_t>(value));
    Write8(linear + 1, static_cast<std::uint8_t>(value >> 8));
  }
  std::uint32_t Read32(std::uint32_t linear) const;
  void Write32(std::uint32_t linear, std::uint32_t value);

  // Block moves, as REP MOVSB/MOVSW between the program's own data and the
  // address space, and REP STOSB.
  void CopyIn(std::uint32_t linear, const std::uint8_t* src, std::size_t n);
  void CopyOut(std::uint32_t linear, std::uint8_t* dst, std::size_t n) const;
  void Fill(std::uint32_t linear, std::uint8_t value, std::size_t n);
  // A move inside the address space (REP MOVSB), as a scroll does; the
  // ranges may overlap.  Within one device the device moves the bytes
  // itself.
  void Move(std::uint32_t dst, std::uint32_t src, std::size_t n);

  // --- For devices ------------------------------------------------------------
  // The ranges are whole pages: `first` at a page start, `last` at a page end.
  // Every access goes to `device`.
  void Map(std::uint32_t first, std::uint32_t last, MemoryDevice* device);
  // The processor reaches `data` (last - first + 1 bytes, or `span` bytes
  // repeated through the range) directly; each write counts in `*writes`.
  void MapDirect(std::uint32_t first, std::uint32_t last, std::uint8_t* data, std::size_t span,
                 std::uint64_t* writes);
  // Nothing answers in the range.
  void MapNothing(std::uint32_t first, std::uint32_t last);

 private:
  struct Page {
    std::uint8_t* data = nullptr;     // direct: RAM or device memory
    std::uint64_t* writes = nullptr;  // counted on each direct write
    MemoryDevice* device = nullptr;
  };
  template <typename Chunk>
  void ForEachChunk(std::uint32_t linear, std::size_t n, Chunk chunk) const;

  std::vector<std::uint8_t> ram_;
  std::array<Page, kPages> pages_{};
  std::uint64_t ram_writes_ = 0;  // RAM writes count here, unread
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
constexpr std::uint32_t kCgaPalette = 0x466;      // byte: last value of 3D9h
constexpr std::uint32_t kTickCount = 0x46C;       // dword: ticks since midnight
constexpr std::uint32_t kMidnightFlag = 0x470;    // byte
constexpr std::uint32_t kKbdBufferStart = 0x480;  // word: offset in 0040h
constexpr std::uint32_t kKbdBufferEnd = 0x482;    // word
constexpr std::uint32_t kRowsMinusOne = 0x484;    // byte (EGA and later)
constexpr std::uint32_t kCharHeight = 0x485;      // word (EGA and later)
constexpr std::uint32_t kEgaInfo = 0x487;         // byte: bit 7 memory kept, bits 5-6 memory, bit 1 mono
constexpr std::uint32_t kEgaSwitches = 0x488;     // byte
constexpr std::uint32_t kVgaFlags = 0x489;        // byte
constexpr std::uint32_t kDisplayCombination = 0x48A;  // byte: index of the display combination
// Ticks in a day: the counter wraps from 0x1800B0 to 0 at midnight.
constexpr std::uint32_t kTicksPerDay = 0x1800B0;
}  // namespace bda

}  // namespace pc
