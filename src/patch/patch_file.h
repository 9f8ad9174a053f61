// The file layer both patch utilities share: open a program file for
// reading and writing while remembering its date and time stamp, find a
// mark by searching backwards from the end, read and write bytes at an
// offset, and close again with a stamp chosen by the stamp mode.
//
// Nothing here ends the program or shows a message: every operation leaves
// its outcome in PatchLastError() and the caller decides what to say.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/dos/dos_file_system.h"

namespace pc {
class Machine;
}

namespace vanto::patch {

// Outcomes beyond the DOS error codes.
constexpr std::uint16_t kShortRead = 100;
constexpr std::uint16_t kShortWrite = 101;
constexpr std::uint16_t kNoSearchMemory = 203;

constexpr std::size_t kSearchBufferSize = 4096;

// What ClosePatchFile does with the file's stamp.
enum StampMode : std::uint8_t {
  kKeepStamp = 0,      // the stamp of the opening is put back
  kTodayOldTime = 1,   // today's date with the old time of day
  kSystemStamp = 2,    // nothing set: the system stamps a written file
};
// The mode both utilities use.
constexpr StampMode kStampMode = kTodayOldTime;

struct PatchFile {
  pc::DosHandle handle = 0;
  bool open = false;
  std::uint32_t stamp = 0;  // date << 16 | time, as it was when opened
};

// One run of bytes to put into a block, at an offset from its mark.
struct BlockChange {
  std::uint32_t offset;
  std::span<const std::uint8_t> bytes;
};

enum class PatchOutcome {
  kWritten,
  kNotWritten,  // nothing changed: the file is as it was
  kUndoFailed,  // a write failed and so did putting the old bytes back
};

class PatchFiles {
 public:
  explicit PatchFiles(pc::Machine& machine, std::uint8_t stamp_mode = kStampMode);

  // Opens an existing file for reading and writing.
  bool OpenPatchFile(std::string_view name, PatchFile& file);
  // The offset of the pattern's first byte, searching from the end of the
  // file (less `leave` bytes) towards its start in overlapping blocks; 0
  // when it is not there or an error occurred.
  std::uint32_t FindMark(PatchFile& file, std::span<const std::uint8_t> pattern,
                         std::uint32_t leave);
  // OpenPatchFile and then FindMark over the whole file.  The file stays
  // open unless the open failed.
  std::uint32_t FindMarkInFile(std::string_view name, PatchFile& file,
                               std::span<const std::uint8_t> pattern);
  void ReadPatchBytes(PatchFile& file, std::uint32_t offset, void* data, std::size_t count);
  void WritePatchBytes(PatchFile& file, std::uint32_t offset, const void* data, std::size_t count);
  void ClosePatchFile(PatchFile& file);

  // Writes the changes to the block of `block_size` bytes at `mark` so
  // that a failure leaves the file as it was: the whole block is read
  // first (a block that does not lie wholly inside the file is not written
  // at all), and when a write fails the bytes read are written back.
  // PatchLastError() keeps the first error.
  PatchOutcome WriteBlock(PatchFile& file, std::uint32_t mark, std::uint32_t block_size,
                          std::span<const BlockChange> changes);

  std::uint16_t PatchLastError() const { return last_error_; }

 private:
  pc::Machine& machine_;
  pc::DosFileSystem& dos_;
  std::uint8_t stamp_mode_;
  std::uint16_t last_error_ = 0;
};

}  // namespace vanto::patch
