#include "patch/patch_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/machine.h"

namespace vanto::patch {

namespace {

// The first occurrence of `pattern` within the first `count` bytes of
// `buffer`, or -1.  Nothing is found for an empty pattern.
long FindIn(const std::uint8_t* buffer, std::size_t count, std::span<const std::uint8_t> pattern) {
  const std::size_t n = pattern.size();
  if (n == 0 || n > count) return -1;
  for (std::size_t i = 0; i + n <= count; ++i)
    if (std::memcmp(buffer + i, pattern.data(), n) == 0) return static_cast<long>(i);
  return -1;
}

}  // namespace

PatchFiles::PatchFiles(pc::Machine& machine, std::uint8_t stamp_mode)
    : machine_(machine), dos_(machine.dos()), stamp_mode_(stamp_mode) {}

bool PatchFiles::OpenPatchFile(std::string_view name, PatchFile& file) {
  file = PatchFile{};
  last_error_ = dos_.Open(name, pc::DosAccess::kReadWrite, file.handle);
  if (last_error_ != 0) return false;
  file.open = true;
  pc::DosStamp stamp;
  if (dos_.GetFileStamp(file.handle, stamp) == pc::kDosOk) file.stamp = stamp.packed();
  return true;
}

std::uint32_t PatchFiles::FindMark(PatchFile& file, std::span<const std::uint8_t> pattern,
                                   std::uint32_t leave) {
  const std::size_t n = pattern.size();
  pc::HeapBlock block(machine_.heap(), kSearchBufferSize);
  if (!block) {
    last_error_ = kNoSearchMemory;
    return 0;
  }
  if (n == 0 || n >= kSearchBufferSize) {
    last_error_ = 0;
    return 0;
  }
  std::uint8_t* buffer = block.as<std::uint8_t>();
  const std::size_t step = kSearchBufferSize - n;

  std::uint32_t size = 0;
  last_error_ = dos_.Size(file.handle, size);
  if (last_error_ != 0) return 0;

  auto read_at = [&](std::int64_t pos, std::uint8_t* to, std::size_t count, std::size_t& got) {
    std::uint32_t where = 0;
    last_error_ = dos_.Seek(file.handle, pos, pc::DosSeek::kStart, where);
    if (last_error_ == 0) last_error_ = dos_.Read(file.handle, to, count, got);
    return last_error_ == 0;
  };

  // The first block ends where the part left out begins, in a short file
  // too.
  const std::int64_t end = std::max<std::int64_t>(static_cast<std::int64_t>(size) - leave, 0);
  std::int64_t pos = std::max<std::int64_t>(end - static_cast<std::int64_t>(kSearchBufferSize), 0);
  std::size_t got = 0;
  if (!read_at(pos, buffer, static_cast<std::size_t>(end - pos), got)) return 0;
  long found = FindIn(buffer, got, pattern);

  while (found < 0 && pos > 0) {
    // The first n bytes of this block follow the next one in the file, so
    // that a mark across the boundary is still seen.
    std::memmove(buffer + step, buffer, n);
    const std::int64_t previous = pos;
    pos = std::max<std::int64_t>(pos - static_cast<std::int64_t>(step), 0);
    // Only the bytes before the block already searched: near the start of
    // the file that is fewer than a whole step, and the kept bytes move down
    // to follow them.
    if (!read_at(pos, buffer, static_cast<std::size_t>(previous - pos), got)) return 0;
    if (got < step) std::memmove(buffer + got, buffer + step, n);
    if (got > 0) found = FindIn(buffer, got + n, pattern);
  }
  return found < 0 ? 0 : static_cast<std::uint32_t>(pos + found);
}

std::uint32_t PatchFiles::FindMarkInFile(std::string_view name, PatchFile& file,
                                         std::span<const std::uint8_t> pattern) {
  if (!OpenPatchFile(name, file)) return 0;
  return FindMark(file, pattern, 0);
}

void PatchFiles::ReadPatchBytes(PatchFile& file, std::uint32_t offset, void* data,
                                std::size_t count) {
  std::uint32_t where = 0;
  last_error_ = dos_.Seek(file.handle, offset, pc::DosSeek::kStart, where);
  if (last_error_ != 0) return;
  std::size_t done = 0;
  last_error_ = dos_.Read(file.handle, data, count, done);
  if (last_error_ == 0 && done < count) last_error_ = kShortRead;
}

void PatchFiles::WritePatchBytes(PatchFile& file, std::uint32_t offset, const void* data,
                                 std::size_t count) {
  std::uint32_t where = 0;
  last_error_ = dos_.Seek(file.handle, offset, pc::DosSeek::kStart, where);
  if (last_error_ != 0) return;
  std::size_t done = 0;
  last_error_ = dos_.Write(file.handle, data, count, done);
  if (last_error_ == 0 && done < count) last_error_ = kShortWrite;
}

void PatchFiles::ClosePatchFile(PatchFile& file) {
  if (!file.open) {
    last_error_ = pc::kDosInvalidHandle;
    return;
  }
  if (stamp_mode_ == kKeepStamp) {
    dos_.SetFileStamp(file.handle, pc::DosStamp::FromPacked(file.stamp));
  } else if (stamp_mode_ == kTodayOldTime) {
    // The date word is replaced whole; the time word stays as it was.
    const pc::Date today = machine_.GetDate();
    pc::DosStamp stamp = pc::DosStamp::FromPacked(file.stamp);
    stamp.date = static_cast<std::uint16_t>((today.year - 1980) << 9 | today.month << 5 | today.day);
    file.stamp = stamp.packed();
    dos_.SetFileStamp(file.handle, stamp);
  }
  last_error_ = dos_.Close(file.handle);
  file.open = false;
}

PatchOutcome PatchFiles::WriteBlock(PatchFile& file, std::uint32_t mark, std::uint32_t block_size,
                                    std::span<const BlockChange> changes) {
  std::vector<std::uint8_t> before(block_size);
  ReadPatchBytes(file, mark, before.data(), before.size());
  if (last_error_ != 0) return PatchOutcome::kNotWritten;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const BlockChange& c = changes[i];
    WritePatchBytes(file, mark + c.offset, c.bytes.data(), c.bytes.size());
    const std::uint16_t error = last_error_;
    if (error == 0) continue;
    // Put back every run written so far, the failed one included.
    bool undone = true;
    for (std::size_t j = 0; j <= i; ++j) {
      const BlockChange& u = changes[j];
      WritePatchBytes(file, mark + u.offset, before.data() + u.offset, u.bytes.size());
      undone &= last_error_ == 0;
    }
    last_error_ = error;
    return undone ? PatchOutcome::kNotWritten : PatchOutcome::kUndoFailed;
  }
  return PatchOutcome::kWritten;
}

}  // namespace vanto::patch
