// Any program of the machine on a simulated machine, for scenario tests:
// C: on a fresh temporary folder, simulated time, keys in, screen and
// files checked.
//
//   ProgramHarness h;
//   h.WriteFile("VANTO", bytes, /*executable=*/true);
//   h.Launch(tintor::TintorMain, {"VANTO"});
//   h.RunUntilIdle();                  // waiting for a key
//   EXPECT_EQ(h.RowText(25).substr(0, 7), "F1=Edit");
//   h.Key(pc::key::kEsc);
//   ASSERT_TRUE(h.RunUntilExit());
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/host_files.h"
#include "pc/dos/dos_file_system.h"
#include "pc/machine.h"
#include "pc/sim/sim_world.h"

namespace vanto::test {

struct ProgramHarnessOptions {
  pc::MachineConfig machine;  // dos is filled in by the harness
  // The host side of drive C:, for a test that puts faults between DOS and
  // the disk; the real file system when null.
  pc::FilePort* files = nullptr;
};

class ProgramHarness {
 public:
  using Entry = std::function<int(pc::Machine&, std::vector<std::string>)>;

  explicit ProgramHarness(ProgramHarnessOptions options = {});
  ~ProgramHarness();

  // Starts the program with its DOS command line; it runs while the test
  // waits in one of the Run calls.
  void Launch(const Entry& entry, std::vector<std::string> arguments);

  bool RunUntilIdle(pc::Nanos limit = 60 * pc::kSecond) { return world.RunUntilIdle(limit); }
  bool RunUntilExit(pc::Nanos limit = 60 * pc::kSecond) { return world.RunUntilExit(limit); }
  std::optional<int> exit_code() const { return world.exit_code(); }
  bool running() const { return world.program_running(); }

  void Key(std::uint16_t code) { world.Type({code}); }
  void Keys(const std::vector<std::uint16_t>& codes) { world.Type(codes); }
  // Each character as the key that types it (CR as Enter, ESC as Esc).
  void TypeText(std::string_view text);

  // The text screen, rows and columns from 1.
  char CharAt(int row, int column) const;
  std::uint8_t AttrAt(int row, int column) const;
  std::string Row(int row) const;      // every column
  std::string RowText(int row) const;  // trailing blanks removed
  bool ScreenContains(std::string_view text) const;
  std::string ScreenDump() const;
  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const;

  // The host folder mounted as C:.
  const std::filesystem::path& drive_c() const { return drive_c_; }
  void WriteFile(const std::string& name, std::string_view contents, bool executable = false);
  std::string ReadFile(const std::string& name) const;

  pc::SimWorld world;
  std::unique_ptr<pc::Machine> machine;

 private:
  // The display as the adapter shows it, cells only.
  pc::Frame Screen() const;

  std::filesystem::path drive_c_;
  host::PosixHostFiles host_files_;
  std::unique_ptr<pc::DosFileSystem> dos_;
};

}  // namespace vanto::test
