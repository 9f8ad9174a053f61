/*
 * Runs a program's main routine and then its exit routines, turning the exceptions that end a
 * program into an exit code.
 */
#include "pc/program.h"

namespace pc {

void ExitChain::RunAll() {
  while (!routines_.empty()) {
    auto routine = std::move(routines_.back());
    // Removed before the call, so a routine that throws is not run twice.
    routines_.pop_back();
    try {
      routine();
    } catch (const ProgramEnd&) {
    } catch (const MachineHalt&) {
    }
  }
}

}  // namespace pc

namespace pc {

int RunProgram(ExitChain& exits, const std::function<void()>& main) {
  int code = 0;
  try {
    main();
  } catch (const ProgramEnd& end) {
    code = end.code;
  } catch (const MachineHalt&) {
    code = -1;
  }
  exits.RunAll();
  return code;
}

}  // namespace pc
