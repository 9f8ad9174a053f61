// Leaving to the DOS command interpreter and coming back.
#pragma once

#include <string>

namespace vanto {

struct App;

class DosShell {
 public:
  explicit DosShell(App& app);
  void Run(const std::string& command);

 private:
  App& app_;
};

}  // namespace vanto
