/*
 * Converts between calendar time and the packed date and time words of a DOS stamp, clamping years
 * outside 1980 to 2107 when packing and rejecting impossible fields when unpacking.
 */
#include "pc/dos/dos_time.h"

namespace pc {

namespace {

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

DosStamp PackDosStamp(const HostTime& t) {
  if (t.year < 1980) return {0, (1 << 5) | 1};  // 1980-01-01 00:00:00
  if (t.year > 2107) {
    return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  }
  DosStamp s;
  s.date = static_cast<std::uint16_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
  // Seconds are stored in steps of two, so 31 is kept as 15 and comes back as 30.
  s.time = static_cast<std::uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return s;
}

bool UnpackDosStamp(DosStamp stamp, HostTime& t) {
  HostTime out;
  out.year = 1980 + (stamp.date >> 9);
  out.month = (stamp.date >> 5) & 15;
  out.day = stamp.date & 31;
  out.hour = stamp.time >> 11;
  out.minute = (stamp.time >> 5) & 63;
  out.second = (stamp.time & 31) * 2;
  // The month is checked before DaysInMonth uses it as an array index. On failure t keeps its old
  // value.
  if (out.month < 1 || out.month > 12 || out.day < 1 ||
      out.day > DaysInMonth(out.year, out.month) || out.hour > 23 || out.minute > 59 ||
      out.second > 59) {
    return false;
  }
  t = out;
  return true;
}

}  // namespace pc
