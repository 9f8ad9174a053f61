// Configuration from the environment and the command line, the usage text,
// the off-line viewer start, and the path check.
#pragma once

#include <string>

namespace vanto {

struct App;

class Configuration {
 public:
  explicit Configuration(App& app);

  // The environment into the settings; ends the program when the port it
  // names is not 1 to 4.
  void ReadEnvironment();
  // ReadEnvironment, then the four passes over the arguments (usage, /E,
  // the start options, /O), then the port address overrides.  May end the
  // program before any port is opened.
  void ParseCommandLine();
  // /B /P /W /S over the settings read back from the port.
  void ApplyLineOptions();

  [[noreturn]] void PrintUsage();
  // The viewer on a screen of its own, then the end of the program; no
  // serial port is involved.
  [[noreturn]] void RunOfflineViewerAndExit();
  // Saves the screen, runs the off-line viewer, puts the screen back.
  void RunViewer();

  // True when the directory exists.  The trailing-backslash rule is applied
  // to `path`; the current directories are left as they were.
  bool ValidatePath(std::string& path);

 private:
  App& app_;
};

}  // namespace vanto
