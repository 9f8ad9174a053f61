// A whole VANTO as the scenario harness runs it, but with its C: drive on a
// FaultyDisk, for the disk errors of a transfer.  It offers the members of
// the harness that the transfer fixture uses.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/app.h"
#include "faulty_disk.h"
#include "host/files/host_files.h"
#include "pc/dos/dos_file_system.h"
#include "pc/machine.h"
#include "pc/sim/loopback_line.h"
#include "pc/sim/sim_world.h"

namespace vanto::test {

class DiskRig {
 public:
  DiskRig();
  ~DiskRig();
  DiskRig(const DiskRig&) = delete;
  DiskRig& operator=(const DiskRig&) = delete;

  void Start();
  bool RunUntil(const std::function<bool()>& done, pc::Nanos limit) {
    return world.RunUntil(done, limit);
  }
  void RunForMs(std::uint64_t ms) { world.RunFor(ms * pc::kMillisecond); }
  void Key(std::uint16_t code) { world.Type({code}); }
  void TypeText(std::string_view text);
  std::string Row(int row) const;
  std::string ScreenDump() const;
  void WriteFile(const std::string& name, std::string_view contents);
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;

 private:
  std::filesystem::path drive_c_;
  host::PosixHostFiles posix_;

 public:
  FaultyDisk disk{posix_};
  pc::SimWorld world;
  pc::LoopbackLine line;
  std::unique_ptr<pc::Machine> machine;
  App* app = nullptr;

 private:
  std::unique_ptr<pc::DosFileSystem> dos_;
  std::unique_ptr<App> app_;
};

}  // namespace vanto::test
