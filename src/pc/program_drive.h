// The machine's built-in drive: a read-only file system that holds one
// program file for each of the machine's programs.  It is mounted like a
// host folder, so that DIR, TYPE, COPY and the search calls see it as any
// other drive; every change to it is refused.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "pc/dos/file_port.h"
#include "pc/program_table.h"

namespace pc {

class ProgramDrive final : public FilePort {
 public:
  // The drive's root, as it is mounted.
  static constexpr const char* kRoot = "/";

  explicit ProgramDrive(std::shared_ptr<const ProgramTable> programs)
      : programs_(std::move(programs)) {}

  // What a program file holds (the machine runs the program from the
  // table, not from these bytes).
  static std::string ImageOf(const std::string& name);

  DosError List(const std::string& dir, std::vector<HostDirEntry>& entries) override;
  DosError Stat(const std::string& path, HostStat& stat) override;
  DosError RealPath(const std::string& path, std::string& resolved) override;
  DosError Open(const std::string& path, HostAccess access, HostCreate create, std::uint32_t mode,
           Handle& handle) override;
  DosError Read(Handle handle, void* data, std::size_t count, std::size_t& done) override;
  DosError Write(Handle handle, const void* data, std::size_t count, std::size_t& done) override;
  DosError Seek(Handle handle, std::int64_t offset, HostWhence whence,
           std::uint64_t& position) override;
  DosError Truncate(Handle handle, std::uint64_t size) override;
  DosError Sync(Handle handle) override;
  DosError StatHandle(Handle handle, HostStat& stat) override;
  DosError SetTime(Handle handle, const HostTime& mtime) override;
  DosError Close(Handle handle) override;
  DosError Unlink(const std::string& path) override;
  DosError Rename(const std::string& from, const std::string& to) override;
  DosError MakeDir(const std::string& path) override;
  DosError RemoveDir(const std::string& path) override;
  DosError SetTime(const std::string& path, const HostTime& mtime) override;
  DosError SetMode(const std::string& path, std::uint32_t mode) override;
  DosError FreeSpace(const std::string& path, std::uint64_t& bytes) override;
  std::string Join(const std::string& dir, const std::string& name) const override;
  bool IsWithin(const std::string& root, const std::string& path) const override;

 private:
  struct OpenImage {
    std::string bytes;
    std::uint64_t position = 0;
  };
  // The program file a path names, or empty.
  std::string ProgramAt(const std::string& path) const;
  HostStat FileStat(const std::string& name) const;
  OpenImage* ImageFor(Handle handle);

  std::shared_ptr<const ProgramTable> programs_;
  std::map<Handle, OpenImage> open_;
  Handle next_handle_ = 1;
};

}  // namespace pc
