// A whole VANTO on a simulated machine, for scenario tests: keys and bytes
// in; screen, line and files checked.  Everything runs on simulated time.
//
//   VantoHarness h;                 // COM1 on a loopback line, C: on a temp folder
//   h.Start();                      // StartUp, its 2-second pause, idle in the loop
//   h.HostSends("Hello\r\n");
//   h.RunUntilIdle();
//   EXPECT_EQ(h.RowText(1), "Hello");
//   h.TypeText("abc");
//   h.RunUntilIdle();
//   EXPECT_EQ(h.TakeSent(), "abc");
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "host/files/host_files.h"
#include "pc/dos/dos_file_system.h"
#include "pc/machine.h"
#include "pc/sim/loopback_line.h"
#include "pc/sim/sim_world.h"

namespace vanto::test {

struct HarnessOptions {
  std::vector<std::string> args;  // VANTO's own command line
  std::vector<std::pair<std::string, std::string>> environment;
  pc::MachineConfig machine;      // com[] and dos are filled in by the harness
  bool com1 = true;               // a loopback line on COM1
  // Another line on COM1 instead (a modem), made once the world and its
  // clock exist.
  std::function<pc::SerialLine*(pc::SimWorld&)> com1_line;
  // The host side of drive C:, for a test that puts faults between DOS
  // and the disk; the real file system when null.
  pc::FilePort* files = nullptr;
  int line_speed_divisor = 12;    // what the UART holds before VANTO starts (9600)
  std::uint8_t line_lcr = 0x03;   // 8N1
};

class VantoHarness {
 public:
  explicit VantoHarness(HarnessOptions options = {});
  ~VantoHarness();

  // Starts VANTO and runs it through StartUp until it idles in its loop.
  void Start();
  // Starts VANTO without waiting for anything.
  void Launch();

  // --- Running -------------------------------------------------------------
  bool RunUntilIdle(pc::Nanos limit = 60 * pc::kSecond) { return world.RunUntilIdle(limit); }
  void RunFor(pc::Nanos d) { world.RunFor(d); }
  void RunForMs(std::uint64_t ms) { world.RunFor(ms * pc::kMillisecond); }
  bool RunUntil(const std::function<bool()>& done, pc::Nanos limit = 60 * pc::kSecond) {
    return world.RunUntil(done, limit);
  }
  bool RunUntilScreenShows(std::string_view text, pc::Nanos limit = 60 * pc::kSecond);
  bool RunUntilExit(pc::Nanos limit = 60 * pc::kSecond) { return world.RunUntilExit(limit); }
  std::optional<int> exit_code() const { return world.exit_code(); }
  bool running() const { return world.program_running(); }

  // --- Keyboard --------------------------------------------------------------
  void Key(std::uint16_t code) { world.Type({code}); }
  void Keys(const std::vector<std::uint16_t>& codes) { world.Type(codes); }
  // Each character as the key that types it (CR as Enter, ESC as Esc).
  void TypeText(std::string_view text);

  // --- The line ------------------------------------------------------------------
  void HostSends(std::string_view bytes) { line.PeerWrite(bytes); }
  // What VANTO sent that the test has not taken yet.
  std::string TakeSent() { return line.PeerReadAll(); }

  // --- The screen ----------------------------------------------------------------
  char CharAt(int row, int column) const;
  std::uint8_t AttrAt(int row, int column) const;
  // Columns 1 to 80 of a row, blanks and all.
  std::string Row(int row) const;
  // The row without trailing blanks.
  std::string RowText(int row) const;
  bool ScreenContains(std::string_view text) const;
  // Every row, one per line, trailing blanks removed (for failure messages).
  std::string ScreenDump() const;
  int CursorRow() const;     // 1-based screen row
  int CursorColumn() const;
  // The cursor's start and end lines as the program last set them.
  std::pair<int, int> CursorShape() const;
  // The display as the adapter shows it, cells only.
  pc::Frame Screen() const;

  // --- Files ------------------------------------------------------------------------
  // The host folder mounted as C:.
  const std::filesystem::path& drive_c() const { return drive_c_; }
  void WriteFile(const std::string& name, std::string_view contents);
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;

  pc::SimWorld world;
  pc::LoopbackLine line;
  std::unique_ptr<pc::Machine> machine;
  // The running program, for checks of its state (valid after Launch).
  App* app = nullptr;

 private:
  HarnessOptions options_;
  std::filesystem::path drive_c_;
  host::PosixHostFiles host_files_;
  std::unique_ptr<pc::DosFileSystem> dos_;
  std::unique_ptr<App> app_;
};

}  // namespace vanto::test
