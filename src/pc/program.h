// How a program on the machine ends.  Ending unwinds the program to its
// entry point, which runs the exit routines the program registered, last
// registered first and each once, and returns the exit code.
#pragma once

#include <functional>
#include <vector>

namespace pc {

// Thrown by Halt to unwind the program to its entry point.  Not derived
// from std::exception, so that no program code catches it by accident.
struct ProgramEnd {
  int code = 0;
};

// Thrown at a safe point when the machine is switched off under a running
// program (a test that has seen enough).  Exit routines still run.
struct MachineHalt {};

[[noreturn]] inline void Halt(int code) { throw ProgramEnd{code}; }

class ExitChain {
 public:
  void Register(std::function<void()> routine) { routines_.push_back(std::move(routine)); }
  // Runs every routine not run yet, newest first.  A routine that itself
  // ends the program only ends that routine.
  void RunAll();
  std::size_t size() const { return routines_.size(); }

 private:
  std::vector<std::function<void()>> routines_;
};

}  // namespace pc

namespace pc {
// Runs a program's main routine to its end, however it ends, then its exit
// routines; returns the exit code (a normal return is code 0, a machine
// switched off under the program code -1).
int RunProgram(ExitChain& exits, const std::function<void()>& main);
}  // namespace pc
