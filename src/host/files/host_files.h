// The machine's file services bound to this computer's file system.
#pragma once

#include <memory>
#include <string>

#include "pc/dos/host_files.h"

namespace host {

class PosixHostFiles final : public pc::HostFiles {
 public:
  int List(const std::string& dir, std::vector<pc::HostDirEntry>& entries) override;
  int Stat(const std::string& path, pc::HostStat& stat) override;
  int RealPath(const std::string& path, std::string& resolved) override;

  int Open(const std::string& path, pc::HostAccess access, pc::HostCreate create,
           std::uint32_t mode, Handle& handle) override;
  int Read(Handle handle, void* data, std::size_t count, std::size_t& done) override;
  int Write(Handle handle, const void* data, std::size_t count, std::size_t& done) override;
  int Seek(Handle handle, std::int64_t offset, pc::HostWhence whence,
           std::uint64_t& position) override;
  int Truncate(Handle handle, std::uint64_t size) override;
  int Sync(Handle handle) override;
  int StatHandle(Handle handle, pc::HostStat& stat) override;
  int SetTime(Handle handle, const pc::HostTime& mtime) override;
  int Close(Handle handle) override;

  int Unlink(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int MakeDir(const std::string& path) override;
  int RemoveDir(const std::string& path) override;
  int SetTime(const std::string& path, const pc::HostTime& mtime) override;
  int SetMode(const std::string& path, std::uint32_t mode) override;
  int FreeSpace(const std::string& path, std::uint64_t& bytes) override;

  std::string Join(const std::string& dir, const std::string& name) const override;
  bool IsWithin(const std::string& root, const std::string& path) const override;
};

std::unique_ptr<pc::HostFiles> MakeHostFiles();

// The process's working directory: where drive C: is mounted unless the
// user says otherwise.  Empty when it cannot be read.
std::string CurrentDirectory();

}  // namespace host
