// The machine's file services bound to this computer's file system.  The
// host's error numbers are translated into DOS error codes here.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "pc/dos/file_port.h"

namespace host {

class PosixHostFiles final : public pc::FilePort {
 public:
  pc::DosError List(const std::string& dir, std::vector<pc::HostDirEntry>& entries) override;
  pc::DosError Stat(const std::string& path, pc::HostStat& stat) override;
  pc::DosError RealPath(const std::string& path, std::string& resolved) override;

  pc::DosError Open(const std::string& path, pc::HostAccess access, pc::HostCreate create,
           std::uint32_t mode, Handle& handle) override;
  pc::DosError Read(Handle handle, void* data, std::size_t count, std::size_t& done) override;
  pc::DosError Write(Handle handle, const void* data, std::size_t count, std::size_t& done) override;
  pc::DosError Seek(Handle handle, std::int64_t offset, pc::HostWhence whence,
           std::uint64_t& position) override;
  pc::DosError Truncate(Handle handle, std::uint64_t size) override;
  pc::DosError Sync(Handle handle) override;
  pc::DosError StatHandle(Handle handle, pc::HostStat& stat) override;
  pc::DosError SetTime(Handle handle, const pc::HostTime& mtime) override;
  pc::DosError Close(Handle handle) override;

  pc::DosError Unlink(const std::string& path) override;
  pc::DosError Rename(const std::string& from, const std::string& to) override;
  pc::DosError Replace(const std::string& from, const std::string& to) override;  // rename(2)
  pc::DosError MakeDir(const std::string& path) override;
  pc::DosError RemoveDir(const std::string& path) override;
  pc::DosError SetTime(const std::string& path, const pc::HostTime& mtime) override;
  pc::DosError SetMode(const std::string& path, std::uint32_t mode) override;
  pc::DosError FreeSpace(const std::string& path, std::uint64_t& bytes) override;
  // An exclusive flock(2) on the folder itself: it needs no file in it, and
  // the system lets it go when the program ends however it ends.
  pc::DosError LockFolder(const std::string& dir, Handle& lock) override;
  void UnlockFolder(Handle lock) override;

  std::string Join(const std::string& dir, const std::string& name) const override;
  bool IsWithin(const std::string& root, const std::string& path) const override;

 private:
  // A program file that is running cannot be opened for writing here
  // (DOS allows it: the patch utilities rewrite VANTO's own file, even
  // from VANTO's shell).  Such a file is opened as a copy beside it, which
  // replaces it when closed; the running program keeps the old one.
  pc::DosError OpenReplacement(const std::string& path, int flags, Handle& handle);

  std::mutex replacements_mutex_;
  std::map<Handle, std::pair<std::string, std::string>> replacements_;  // copy, original
};

std::unique_ptr<pc::FilePort> MakeHostFiles();

// The process's working directory: where drive C: is mounted unless the
// user says otherwise.  Empty when it cannot be read.
std::string CurrentDirectory();

}  // namespace host
