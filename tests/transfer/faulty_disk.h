// The host's files with faults on demand, for the transfer's disk errors:
// a file that opens for reading but not for writing, a disk that fills up,
// a read that fails, a close that reports an error.
#pragma once

#include <cstddef>
#include <limits>
#include <set>
#include <string>

#include "pc/dos/file_port.h"

namespace vanto::test {

// Stands between VANTO and the real files and hands calls on to the inner port. Open, Read, Write
// and Close have their bodies elsewhere, as the places where a fault can strike; the calls
// answered inline below go through unchanged, even for the target.
class FaultyDisk final : public pc::FilePort {
 public:
  // The inner port is held by reference and not owned, so it must outlive this object.
  explicit FaultyDisk(pc::FilePort& inner) : inner_(inner) {}

  // The faults hit only the file of this host name.
  std::string target;
  // With the defaults of these fields no fault is asked for; a test sets those it needs before the
  // transfer reaches the file.
  bool refuse_create = false;
  bool refuse_read_write_open = false;
  // The default is the largest size_t, in effect a disk without a limit.
  std::size_t room = std::numeric_limits<std::size_t>::max();  // bytes that still fit
  bool fail_reads = false;
  bool fail_close = false;

  // Lookups are not subject to the faults, so a target that refuses to open can still be listed
  // and found.
  pc::DosError List(const std::string& dir, std::vector<pc::HostDirEntry>& entries) override {
    return inner_.List(dir, entries);
  }
  pc::DosError Stat(const std::string& path, pc::HostStat& stat) override { return inner_.Stat(path, stat); }
  pc::DosError RealPath(const std::string& path, std::string& resolved) override {
    return inner_.RealPath(path, resolved);
  }
  // The one faulty call that is given a path. Read, Write and Close get only a handle, so the
  // target has to be recognized here and its handle remembered.
  pc::DosError Open(const std::string& path, pc::HostAccess access, pc::HostCreate create,
           std::uint32_t mode, Handle& handle) override;
  pc::DosError Read(Handle handle, void* data, std::size_t count, std::size_t& done) override;
  pc::DosError Write(Handle handle, const void* data, std::size_t count, std::size_t& done) override;
  pc::DosError Seek(Handle handle, std::int64_t offset, pc::HostWhence whence,
           std::uint64_t& position) override {
    return inner_.Seek(handle, offset, whence, position);
  }
  // Passed straight on, so cutting a file short leaves `room` as it was.
  pc::DosError Truncate(Handle handle, std::uint64_t size) override { return inner_.Truncate(handle, size); }
  pc::DosError Sync(Handle handle) override { return inner_.Sync(handle); }
  pc::DosError StatHandle(Handle handle, pc::HostStat& stat) override {
    return inner_.StatHandle(handle, stat);
  }
  pc::DosError SetTime(Handle handle, const pc::HostTime& mtime) override {
    return inner_.SetTime(handle, mtime);
  }
  pc::DosError Close(Handle handle) override;
  pc::DosError Unlink(const std::string& path) override { return inner_.Unlink(path); }
  // Names are not compared with `target` here, and a rename changes neither `target` nor the
  // handles held.
  pc::DosError Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  pc::DosError Replace(const std::string& from, const std::string& to) override {
    return inner_.Replace(from, to);
  }
  pc::DosError LockFolder(const std::string& dir, Handle& lock) override { return inner_.LockFolder(dir, lock); }
  void UnlockFolder(Handle lock) override { inner_.UnlockFolder(lock); }
  pc::DosError MakeDir(const std::string& path) override { return inner_.MakeDir(path); }
  pc::DosError RemoveDir(const std::string& path) override { return inner_.RemoveDir(path); }
  pc::DosError SetTime(const std::string& path, const pc::HostTime& mtime) override {
    return inner_.SetTime(path, mtime);
  }
  pc::DosError SetMode(const std::string& path, std::uint32_t mode) override {
    return inner_.SetMode(path, mode);
  }
  std::string Join(const std::string& dir, const std::string& name) const override {
    return inner_.Join(dir, name);
  }
  bool IsWithin(const std::string& root, const std::string& path) const override {
    return inner_.IsWithin(root, path);
  }

 private:
  bool IsTarget(const std::string& path) const;

  pc::FilePort& inner_;
  // A set, since the target may be open through more than one handle at a time.
  std::set<Handle> open_;  // handles on the target
};

}  // namespace vanto::test
