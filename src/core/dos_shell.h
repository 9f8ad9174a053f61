// Leaving to the DOS command interpreter and coming back to the same
// screen, with the connection kept: the port and its interrupt stay in
// place, so what the host sends meanwhile waits in the receive ring.
#pragma once

#include <string>

namespace vanto {

struct App;

class DosShell {
 public:
  explicit DosShell(App& app);
  // Runs `command` through the interpreter named by COMSPEC, or an
  // interactive interpreter when it is empty.
  void Run(const std::string& command);

 private:
  App& app_;
};

}  // namespace vanto
