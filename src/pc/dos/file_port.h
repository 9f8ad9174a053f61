// The machine's file port: the one way DOS reaches files, as a few
// POSIX-like calls on host paths.  The host layer implements it; the
// machine never calls the operating system itself.
//
// Every call returns kDosOk or a DOS error code: the host layer says in DOS
// terms what went wrong (file not found for a name that is not there, path
// not found for a directory on the way that is not one, a read or write
// fault for an I/O error, file exists, access denied for the rest), and the
// DOS side refines that where DOS says something else for the same case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos/dos_error.h"

namespace pc {

// A moment in the host's local time, to the second.
struct HostTime {
  int year = 1980;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const HostTime&) const = default;
};

enum class HostEntryType {
  kFile,
  kDirectory,
  kOther,    // device, pipe, socket: nothing DOS can open
  kMissing,  // a symbolic link whose target does not exist
};

struct HostStat {
  HostEntryType type = HostEntryType::kMissing;
  std::uint64_t size = 0;
  HostTime mtime;
  std::uint32_t mode = 0;  // permission bits, 0777 form
};

struct HostDirEntry {
  std::string name;
  bool symlink = false;  // the entry itself is a link; `stat` describes its target
  HostStat stat;
};

enum class HostAccess { kRead, kWrite, kReadWrite };

enum class HostCreate {
  kExisting,          // the file must exist; contents kept
  kTruncateExisting,  // the file must exist; emptied
  kNew,               // the file must not exist
};

enum class HostWhence { kStart, kCurrent, kEnd };

class FilePort {
 public:
  using Handle = int;

  virtual ~FilePort() = default;

  // The entries of a directory other than "." and "..", in no set order.
  virtual DosError List(const std::string& dir, std::vector<HostDirEntry>& entries) = 0;
  // Follows symbolic links.
  virtual DosError Stat(const std::string& path, HostStat& stat) = 0;
  // The path with every symbolic link and "." or ".." resolved.
  virtual DosError RealPath(const std::string& path, std::string& resolved) = 0;

  // `mode` gives the permission bits of a new file (kNew only).
  virtual DosError Open(const std::string& path, HostAccess access, HostCreate create,
                   std::uint32_t mode, Handle& handle) = 0;
  // Short counts happen only at end of file (read) or when the disk is full
  // (write).
  virtual DosError Read(Handle handle, void* data, std::size_t count, std::size_t& done) = 0;
  virtual DosError Write(Handle handle, const void* data, std::size_t count,
                    std::size_t& done) = 0;
  virtual DosError Seek(Handle handle, std::int64_t offset, HostWhence whence,
                   std::uint64_t& position) = 0;
  virtual DosError Truncate(Handle handle, std::uint64_t size) = 0;
  virtual DosError Sync(Handle handle) = 0;
  virtual DosError StatHandle(Handle handle, HostStat& stat) = 0;
  virtual DosError SetTime(Handle handle, const HostTime& mtime) = 0;
  virtual DosError Close(Handle handle) = 0;

  virtual DosError Unlink(const std::string& path) = 0;
  // Never replaces an existing `to` (file exists instead).
  virtual DosError Rename(const std::string& from, const std::string& to) = 0;
  // Puts `from` in the place of the existing file `to`.  Where the host can,
  // in one step, so that `to` is never missing; here by removing `to` first.
  virtual DosError Replace(const std::string& from, const std::string& to) {
    if (DosError e = Unlink(to)) return e;
    return Rename(from, to);
  }
  virtual DosError MakeDir(const std::string& path) = 0;
  virtual DosError RemoveDir(const std::string& path) = 0;
  virtual DosError SetTime(const std::string& path, const HostTime& mtime) = 0;
  virtual DosError SetMode(const std::string& path, std::uint32_t mode) = 0;
  // Bytes free for new data on the file system that holds `path`.
  virtual DosError FreeSpace(const std::string& /*path*/, std::uint64_t& bytes) {
    bytes = 0;
    return kDosOk;
  }

  // Holds the folder `dir` for this program until Unlock: another program
  // on this computer that asks for it meanwhile gets sharing violation.
  // A file system of the machine's own has no other programs to keep out.
  virtual DosError LockFolder(const std::string& /*dir*/, Handle& lock) {
    lock = -1;
    return kDosOk;
  }
  virtual void UnlockFolder(Handle /*lock*/) {}

  // Path arithmetic of the host: `name` inside `dir`, and whether `path`
  // (already resolved) is `root` or lies below it.
  virtual std::string Join(const std::string& dir, const std::string& name) const = 0;
  virtual bool IsWithin(const std::string& root, const std::string& path) const = 0;
};

}  // namespace pc
