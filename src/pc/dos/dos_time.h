// DOS date and time stamps: two packed 16-bit words in local time, with
// two-second steps, from 1980 to 2107.
#pragma once

#include <cstdint>

#include "pc/dos/file_port.h"

namespace pc {

struct DosStamp {
  std::uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
  std::uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day

  // The 32-bit form: date in the high word, time in the low word.
  std::uint32_t packed() const { return static_cast<std::uint32_t>(date) << 16 | time; }
  static DosStamp FromPacked(std::uint32_t v) {
    return {static_cast<std::uint16_t>(v & 0xFFFF), static_cast<std::uint16_t>(v >> 16)};
  }
  bool operator==(const DosStamp&) const = default;
};

// Host times outside the DOS range are clamped to its ends; odd seconds
// round down.
DosStamp PackDosStamp(const HostTime& t);
// False when a field is out of range (month 13, day 0, minute 60, ...).
bool UnpackDosStamp(DosStamp stamp, HostTime& t);

}  // namespace pc
