// The world outside the machine when it runs for real: the host's serial
// lines, its display and keyboard, real time.  The machine's safe points
// pump it; when the machine has nothing to do it waits in one poll() over
// every descriptor, up to the next thing due, so an idle program costs
// next to nothing and a key or a byte is seen at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "host/host_line.h"
#include "pc/machine.h"

namespace host {

class HostWorld final : public pc::World {
 public:
  HostWorld(Frontend& frontend, std::vector<HostLine*> lines);

  void AtSafePoint(pc::Machine& machine) override;
  void WaitUntil(pc::Machine& machine, pc::Nanos deadline) override;
  // A program file of a mounted folder, or a program the DOS drives do not
  // hold but the host names by an absolute host path (its shell as
  // COMSPEC), runs as a host process with the terminal handed over.
  int RunProgramFile(pc::Machine& machine, const std::string& program,
                     const std::string& host_path, const std::string& parameters,
                     int& exit_code) override;

  // Shows the screen now if anything changed since it was last shown.
  void Present(pc::Machine& machine);

 private:
  void Pump(pc::Machine& machine);

  Frontend& frontend_;
  std::vector<HostLine*> lines_;
  bool suspended_ = false;
  pc::Nanos next_pump_ = 0;
  pc::Nanos next_present_ = 0;
  pc::Frame frame_;
  std::optional<std::uint64_t> shown_generation_;  // empty: show the next frame whatever it is
  std::vector<std::uint16_t> keys_;
  std::vector<std::uint16_t> waiting_keys_;  // typed while the BIOS buffer was full
  std::vector<std::string> notices_;
};

}  // namespace host
