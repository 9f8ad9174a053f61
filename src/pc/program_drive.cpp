/*
 * Answers file calls for a drive whose contents are derived from the program table. Lookups by
 * path go through ProgramAt, which gives the table's spelling of the name; Open then builds the
 * file's text and keeps it with a position under a new handle. Handle calls first ask ImageFor, so
 * an unknown handle is reported before anything else. Calls that would change the drive return
 * kDosAccessDenied.
 */
#include "pc/program_drive.h"

#include <algorithm>
#include <cstring>

#include "pc/dos/dos_names.h"

namespace pc {

namespace {
// Every file and the root carry the same stamp; nothing on the drive changes.
constexpr HostTime kStamp{1993, 3, 15, 9, 0, 0};
// Octal: read and execute for everyone, no write bit.
constexpr std::uint32_t kReadAndRun = 0555;
}  // namespace

std::string ProgramDrive::ImageOf(const std::string& name) {
  // The closing 1Ah is the DOS end-of-file mark for text.
  return name + ": one of the machine's own programs; run it by its name.\r\n\x1A";
}

// Accepts a slash and one name only. "/" is too short and "/A/B.COM" has a second slash, so both
// give an empty string, as does a name the table lacks.
std::string ProgramDrive::ProgramAt(const std::string& path) const {
  if (path.size() < 2 || path[0] != '/' || path.find('/', 1) != std::string::npos) return {};
  for (const std::string& name : programs_->names())
    if (DosEqual(name, path.substr(1))) return name;
  return {};
}

HostStat ProgramDrive::FileStat(const std::string& name) const {
  HostStat st;
  st.type = HostEntryType::kFile;
  // Measured on the same text that Open hands out, so the listed size matches what can be read.
  st.size = ImageOf(name).size();
  st.mtime = kStamp;
  st.mode = kReadAndRun;
  return st;
}

DosError ProgramDrive::List(const std::string& dir, std::vector<HostDirEntry>& entries) {
  entries.clear();
  // Only the root can be listed: a program's own path gives kDosPathNotFound, an unknown one
  // kDosFileNotFound.
  if (dir != kRoot) return ProgramAt(dir).empty() ? kDosFileNotFound : kDosPathNotFound;
  for (const std::string& name : programs_->names()) entries.push_back({name, false, FileStat(name)});
  return kDosOk;
}

DosError ProgramDrive::Stat(const std::string& path, HostStat& stat) {
  if (path == kRoot) {
    stat = HostStat{HostEntryType::kDirectory, 0, kStamp, kReadAndRun};
    return kDosOk;
  }
  const std::string name = ProgramAt(path);
  if (name.empty()) return kDosFileNotFound;
  stat = FileStat(name);
  return kDosOk;
}

DosError ProgramDrive::RealPath(const std::string& path, std::string& resolved) {
  HostStat st;
  if (DosError err = Stat(path, st)) return err;
  // The name is taken from the table, so a path typed in another case resolves to the stored
  // upper-case spelling.
  resolved = path == kRoot ? path : "/" + ProgramAt(path);
  return kDosOk;
}

DosError ProgramDrive::Open(const std::string& path, HostAccess access, HostCreate create,
                       std::uint32_t, Handle& handle) {
  const std::string name = ProgramAt(path);
  // Tested before the name, so asking to write or create is denied even for a file that does not
  // exist.
  if (access != HostAccess::kRead || create != HostCreate::kExisting) return kDosAccessDenied;
  if (name.empty()) return path == kRoot ? kDosAccessDenied : kDosFileNotFound;
  handle = next_handle_++;
  // Each handle owns its copy of the text and its own position, so two opens of one program read
  // independently.
  open_[handle] = OpenImage{ImageOf(name), 0};
  return kDosOk;
}

ProgramDrive::OpenImage* ProgramDrive::ImageFor(Handle handle) {
  auto it = open_.find(handle);
  return it == open_.end() ? nullptr : &it->second;
}

DosError ProgramDrive::Read(Handle handle, void* data, std::size_t count, std::size_t& done) {
  done = 0;
  OpenImage* f = ImageFor(handle);
  if (!f) return kDosInvalidHandle;
  // Seek may leave the position beyond the end. Without this test the unsigned subtraction below
  // would wrap to a huge count; with it such a read succeeds with 0 bytes.
  if (f->position < f->bytes.size()) {
    done = std::min<std::size_t>(count, f->bytes.size() - f->position);
    std::memcpy(data, f->bytes.data() + f->position, done);
    f->position += done;
  }
  return kDosOk;
}

DosError ProgramDrive::Write(Handle handle, const void*, std::size_t, std::size_t& done) {
  done = 0;
  return ImageFor(handle) ? kDosAccessDenied : kDosInvalidHandle;
}

DosError ProgramDrive::Seek(Handle handle, std::int64_t offset, HostWhence whence,
                       std::uint64_t& position) {
  OpenImage* f = ImageFor(handle);
  if (!f) return kDosInvalidHandle;
  const std::int64_t base = whence == HostWhence::kStart     ? 0
                            : whence == HostWhence::kCurrent ? static_cast<std::int64_t>(f->position)
                                                             : static_cast<std::int64_t>(f->bytes.size());
  // A target before the start is refused and the old position stays. With 60 bytes, offset -10
  // from the end gives 50, and +10 gives 70, which is allowed.
  if (base + offset < 0) return kDosAccessDenied;
  f->position = static_cast<std::uint64_t>(base + offset);
  position = f->position;
  return kDosOk;
}

DosError ProgramDrive::Truncate(Handle handle, std::uint64_t) { return ImageFor(handle) ? kDosAccessDenied : kDosInvalidHandle; }
DosError ProgramDrive::Sync(Handle handle) { return ImageFor(handle) ? kDosOk : kDosInvalidHandle; }

DosError ProgramDrive::StatHandle(Handle handle, HostStat& stat) {
  OpenImage* f = ImageFor(handle);
  if (!f) return kDosInvalidHandle;
  stat = HostStat{HostEntryType::kFile, f->bytes.size(), kStamp, kReadAndRun};
  return kDosOk;
}

DosError ProgramDrive::SetTime(Handle handle, const HostTime&) { return ImageFor(handle) ? kDosAccessDenied : kDosInvalidHandle; }

DosError ProgramDrive::Close(Handle handle) { return open_.erase(handle) ? kDosOk : kDosInvalidHandle; }

DosError ProgramDrive::Unlink(const std::string&) { return kDosAccessDenied; }
DosError ProgramDrive::Rename(const std::string&, const std::string&) { return kDosAccessDenied; }
DosError ProgramDrive::MakeDir(const std::string&) { return kDosAccessDenied; }
DosError ProgramDrive::RemoveDir(const std::string&) { return kDosAccessDenied; }
DosError ProgramDrive::SetTime(const std::string&, const HostTime&) { return kDosAccessDenied; }
DosError ProgramDrive::SetMode(const std::string&, std::uint32_t) { return kDosAccessDenied; }

DosError ProgramDrive::FreeSpace(const std::string&, std::uint64_t& bytes) {
  // Success with no room, so the drive looks full instead of failing the query.
  bytes = 0;
  return kDosOk;
}

// Avoids a doubled slash: "/" and "A.COM" give "/A.COM", while "//A.COM" would be turned down by
// ProgramAt.
std::string ProgramDrive::Join(const std::string& dir, const std::string& name) const {
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

bool ProgramDrive::IsWithin(const std::string& root, const std::string& path) const {
  return path.rfind(root, 0) == 0;
}

}  // namespace pc
