// The host's files with write faults on demand: a write that fails with an
// I/O error, for the patch utilities' promise that a failed write leaves
// the program file as it was.
#pragma once

#include <string>

#include "host/files/host_files.h"

namespace vanto::test {

class WriteFaults final : public pc::FilePort {
 public:
  // Writes are counted from 1; these fail with an I/O error, writing
  // nothing, or fall short.
  int fail_write = 0;       // the one write that fails (0: none)
  bool fail_after = false;  // and every write after it
  bool short_write = false; // the failing writes write half and report no error
  int writes = 0;

  pc::DosError Write(Handle handle, const void* data, std::size_t count, std::size_t& done) override {
    ++writes;
    if (fail_write != 0 && (writes == fail_write || (fail_after && writes > fail_write))) {
      done = 0;
      if (short_write) return inner_.Write(handle, data, count / 2, done);
      return pc::kDosWriteFault;
    }
    return inner_.Write(handle, data, count, done);
  }

  pc::DosError List(const std::string& dir, std::vector<pc::HostDirEntry>& entries) override {
    return inner_.List(dir, entries);
  }
  pc::DosError Stat(const std::string& path, pc::HostStat& stat) override { return inner_.Stat(path, stat); }
  pc::DosError RealPath(const std::string& path, std::string& resolved) override {
    return inner_.RealPath(path, resolved);
  }
  pc::DosError Open(const std::string& path, pc::HostAccess access, pc::HostCreate create,
           std::uint32_t mode, Handle& handle) override {
    return inner_.Open(path, access, create, mode, handle);
  }
  pc::DosError Read(Handle handle, void* data, std::size_t count, std::size_t& done) override {
    return inner_.Read(handle, data, count, done);
  }
  pc::DosError Seek(Handle handle, std::int64_t offset, pc::HostWhence whence,
           std::uint64_t& position) override {
    return inner_.Seek(handle, offset, whence, position);
  }
  pc::DosError Truncate(Handle handle, std::uint64_t size) override { return inner_.Truncate(handle, size); }
  pc::DosError Sync(Handle handle) override { return inner_.Sync(handle); }
  pc::DosError StatHandle(Handle handle, pc::HostStat& stat) override {
    return inner_.StatHandle(handle, stat);
  }
  pc::DosError SetTime(Handle handle, const pc::HostTime& mtime) override {
    return inner_.SetTime(handle, mtime);
  }
  pc::DosError Close(Handle handle) override { return inner_.Close(handle); }
  pc::DosError Unlink(const std::string& path) override { return inner_.Unlink(path); }
  pc::DosError Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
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
  host::PosixHostFiles inner_;
};

}  // namespace vanto::test
