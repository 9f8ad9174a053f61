// Conventional memory as DOS hands it out in paragraphs (int 21h functions
// 48h and 49h): blocks taken first-fit between the end of the DOS data
// area and the top of conventional memory at A000h.
#pragma once

#include <cstdint>
#include <map>

namespace pc {

class DosMemory {
 public:
  static constexpr std::uint16_t kFirstSegment = 0x0070;
  static constexpr std::uint16_t kEndSegment = 0xA000;

  // A block of `paragraphs` 16-byte paragraphs; its segment in `segment`.
  // Returns 0, or 8 (not enough memory) with the largest block that would
  // fit in `largest` when given.
  int Allocate(std::uint16_t paragraphs, std::uint16_t& segment, std::uint16_t* largest = nullptr);
  // Returns 0, or 9 when `segment` is not a block that Allocate gave.
  int Free(std::uint16_t segment);

 private:
  std::map<std::uint16_t, std::uint16_t> blocks_;  // segment: paragraphs
};

}  // namespace pc
