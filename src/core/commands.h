// The command keys: every key of the terminal goes through HandleKey, which
// sends typed characters and runs the Alt, function-key and Home commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/popups.h"

namespace vanto {

struct App;

class Commands {
 public:
  explicit Commands(App& app);

  void HandleKey(std::uint16_t code);
  // The window listing the main commands; a command key pressed in it is
  // put back for the main loop to run.
  void ShowCommandsWindow();

  // The macro slot of a function key, or -1 when the scan code is none.
  static int MacroSlot(std::uint8_t scan);

 private:
  void DumpCommand();
  void RunMacroKey(int slot);
  void MacrosFileCommand();
  // Asks for a new directory for `field`; false when the answer was empty
  // (the prompt has then already redrawn the status line).
  bool PathCommand(std::string_view prompt, std::string& field, std::size_t capacity);

  App& app_;
  PopupWindow commandsWindow_;
};

}  // namespace vanto
