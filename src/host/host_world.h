// The world outside the machine when it runs for real: the host's serial
// lines, its display and keyboard, real time.  The machine's safe points
// pump it; when the machine has nothing to do it waits in one poll() over
// every descriptor, up to the next thing due, so an idle program costs
// next to nothing and a key or a byte is seen at once.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "host/host_line.h"
#include "host/screenshot/screenshot_folder.h"
#include "pc/machine.h"

namespace host {

class HostWorld final : public pc::World {
 public:
  // `screenshots`: the folder the screenshot key (F12) writes into.
  HostWorld(Frontend& frontend, std::vector<HostLine*> lines, std::string screenshots = ".");

  void AtSafePoint(pc::Machine& machine) override;
  pc::Nanos NextTurn() const override { return next_pump_; }
  void WaitUntil(pc::Machine& machine, pc::Nanos deadline) override;
  // A program file of a mounted folder, or a program the DOS drives do not
  // hold but the host names by an absolute host path (its shell as
  // COMSPEC), runs as a host process with the terminal handed over.
  int RunProgramFile(pc::Machine& machine, const std::string& program,
                     const std::string& host_path, const std::string& parameters,
                     int& exit_code) override;

  // Shows the screen now if anything changed since it was last shown.
  void Present(pc::Machine& machine);
  // The last screen of a program that has ended, drawn whole.
  void PresentLast(pc::Machine& machine);

  // The screen as it is now, at its own size.
  static RgbImage CurrentImage(pc::Machine& machine);
  // A text screen as lines of UTF-8, each without its trailing blanks, up
  // to the last that is not blank; empty in a graphics mode.
  static std::string ScreenText(pc::Machine& machine);
  // The user closed the display: the machine was switched off.
  bool quit() const { return quit_; }

  // The key that takes a screenshot instead of reaching the program: F12,
  // which the programs never read.
  static constexpr std::uint16_t kScreenshotKey = 0x8600;

 private:
  void Pump(pc::Machine& machine);
  void TypePasted(pc::Machine& machine);
  void TakeScreenshotKeys(pc::Machine& machine);
  std::string Screenshot(pc::Machine& machine, std::string& error);

  Frontend& frontend_;
  std::vector<HostLine*> lines_;
  ScreenshotFolder screenshots_;
  bool suspended_ = false;
  bool quit_ = false;
  pc::Nanos next_pump_ = 0;
  pc::Nanos next_present_ = 0;
  pc::Frame frame_;
  std::optional<std::uint64_t> shown_generation_;  // empty: show the next frame whatever it is
  std::vector<std::uint16_t> keys_;
  std::vector<std::uint16_t> waiting_keys_;  // typed while the BIOS buffer was full
  std::deque<std::uint16_t> pasted_;         // pasted, still to be typed
  pc::Nanos next_paste_ = 0;                 // when the next pasted key may go in
  std::vector<std::string> notices_;
};

}  // namespace host
