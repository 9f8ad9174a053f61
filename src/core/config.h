// Configuration from the environment and the command line.
#pragma once

#include <string>

namespace vanto {

struct App;

class Configuration {
 public:
  explicit Configuration(App& app);
  // Reads the environment and the command line; may end the program.
  void ReadEnvironmentAndCommandLine();
  // Applies the line options (speed, parity, word length, stop bits).
  void ApplyLineOptions();
  bool ValidatePath(std::string& path);
  void RunViewer();

 private:
  App& app_;
};

}  // namespace vanto
