// Leaving to the DOS command interpreter and coming back to the same
// screen, with the connection kept: the port and its interrupt stay in
// place, so what the host sends meanwhile waits in the receive ring.
#pragma once

#include <string>

namespace pc {
class Machine;
class ScreenKit;
}  // namespace pc

namespace vanto {

class Emulator;
class Popups;
class TimeServices;

class DosShell {
 public:
  // The interpreter runs on `machine`; the clock displays of `time` stay
  // off meanwhile; afterwards the terminal's window and colours come back
  // from `terminal`, and errors go to the status line of `popups`.
  DosShell(pc::Machine& machine, pc::ScreenKit& kit, TimeServices& time, Popups& popups, Emulator& terminal);
  // Runs `command` through the interpreter named by COMSPEC, or an
  // interactive interpreter when it is empty.
  void Run(const std::string& command);

 private:
  pc::Machine& machine_;
  pc::ScreenKit& kit_;
  TimeServices& time_;
  Popups& popups_;
  Emulator& terminal_;
};

}  // namespace vanto
