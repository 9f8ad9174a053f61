// Program files for the patch utilities to work on: filler bytes with a
// block at a chosen place, and the date and time stamps of files on C:.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "patch/patch_blocks.h"
#include "patch/patch_marks.h"
#include "pc/dos/dos_file_system.h"
#include "program_harness.h"

namespace vanto::test {

using Set = std::array<std::uint8_t, 11>;

// `size` bytes that hold neither mark.
inline std::string Filler(std::size_t size) {
  std::string s(size, '\0');
  // Each byte is 7 more than the one before, modulo 256, and i / 251 adds a further 1 every 251
  // bytes, so the pattern does not simply repeat every 256. Byte 1 is 7, and byte 251 is (1757 +
  // 1) & 0xFF = 222. The content depends on the position alone, so tests can build the same file
  // again to compare.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Bytes past the end of the file are dropped and the file keeps its size. Tests rely on this to
// get a block that is cut off, such as one at 1000 in a file of 1030 bytes.
template <std::size_t N>
void Put(std::string& file, std::size_t at, const std::array<std::uint8_t, N>& bytes) {
  for (std::size_t i = 0; i < N && at + i < file.size(); ++i) file[at + i] = static_cast<char>(bytes[i]);
}

inline std::string WithColourBlock(std::string file, std::size_t at,
                                   const Set& colour = patch::kDefaultColourSet,
                                   const Set& mono = patch::kDefaultMonoSet,
                                   std::uint8_t filler = 0) {
  Put(file, at, patch::kColourPattern);
  Put(file, at + patch::kColourSetOffset, colour);
  // Byte 25 lies between the two sets. It is written without Put, so it needs its own check
  // against the end of the file.
  if (at + 25 < file.size()) file[at + 25] = static_cast<char>(filler);
  Put(file, at + patch::kMonoSetOffset, mono);
  return file;
}

inline std::string WithSvgaBlock(std::string file, std::size_t at, std::uint8_t chipset,
                                 std::uint8_t mode) {
  Put(file, at, patch::kSvgaPattern);
  Put(file, at + patch::kChipsetOffset, std::array<std::uint8_t, 2>{chipset, mode});
  return file;
}

// Reads 11 bytes without a check on the length, so `at` + 11 must not go past the end of the file.
inline Set SetAt(const std::string& file, std::size_t at) {
  Set s{};
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(file[at + i]);
  return s;
}

// Stamps through the machine's DOS, which keeps no state between calls.
inline void SetStamp(ProgramHarness& h, const std::string& name, int year, int month, int day,
                     int hour, int minute, int second) {
  pc::DosFileSystem& dos = h.machine->dos();
  pc::DosHandle handle;
  ASSERT_EQ(dos.Open(name, pc::DosAccess::kRead, handle), pc::kDosOk);
  pc::DosStamp stamp;
  // DOS packs the date as years since 1980, month and day: 1989-06-01 is 9 << 9 | 6 << 5 | 1 =
  // 4801. The time counts seconds in twos, so 14:30:10 ends in 5 and an odd second is rounded
  // down.
  stamp.date = static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
  stamp.time = static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
  ASSERT_EQ(dos.SetFileStamp(handle, stamp), pc::kDosOk);
  ASSERT_EQ(dos.Close(handle), pc::kDosOk);
}

// Takes the stamp from the directory entry, without opening the file. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value.
inline pc::DosStamp StampOf(ProgramHarness& h, const std::string& name) {
  pc::DosFindRecord found;
  EXPECT_EQ(h.machine->dos().FindFirst(name, pc::dos_attr::kAll, found), pc::kDosOk);
  return found.stamp;
}

// Packs the fields just as SetStamp does, so the results can be compared directly. The time comes
// first to match the order of the fields in DosStamp.
inline pc::DosStamp Stamp(int year, int month, int day, int hour, int minute, int second) {
  return {static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2),
          static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day)};
}

}  // namespace vanto::test
