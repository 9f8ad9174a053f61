/*
 * Walks the blocks in segment order to find the first gap that is big enough, measuring each gap
 * passed for the failure report.
 */
#include "pc/dos_memory.h"

#include <algorithm>

namespace pc {

int DosMemory::Allocate(std::uint16_t paragraphs, std::uint16_t& segment, std::uint16_t* largest) {
  // Even an empty block takes its own segment, as a DOS block has its
  // arena header.
  const std::uint32_t need = std::max<std::uint32_t>(paragraphs, 1);
  std::uint32_t at = kFirstSegment;
  std::uint32_t best = 0;
  auto gap = [&](std::uint32_t end) {
    const std::uint32_t room = end - at;
    best = std::max(best, room);
    return room >= need;
  };
  for (const auto& [seg, size] : blocks_) {
    if (gap(seg)) break;
    at = static_cast<std::uint32_t>(seg) + size;
  }
  // The loop ends at a fitting gap or past the last block, so the end of that gap is looked up
  // here.
  const auto next = blocks_.lower_bound(static_cast<std::uint16_t>(at));
  const std::uint32_t end = next == blocks_.end() ? kEndSegment : next->first;
  if (end - at < need) {
    // The last gap must count too before the largest is reported.
    gap(end);
    if (largest) *largest = static_cast<std::uint16_t>(best);
    return 8;
  }
  segment = static_cast<std::uint16_t>(at);
  blocks_[segment] = static_cast<std::uint16_t>(need);
  return 0;
}

int DosMemory::Free(std::uint16_t segment) {
  return blocks_.erase(segment) ? 0 : 9;
}

}  // namespace pc
