// The interpreter's console: teletype output through the screen kit, the
// DOS line editor on the BIOS keyboard, and Ctrl-C.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/kit/screen_kit.h"

namespace pc {

class Machine;

namespace command {

// Thrown when the user breaks off a command with Ctrl-C or Ctrl-Break.
struct Break {};

class Console {
 public:
  // The longest command line, as the DOS line editor takes it.
  static constexpr std::size_t kMaxLine = 127;

  explicit Console(Machine& machine);

  ScreenKit& kit() { return kit_; }
  // Output; a tab moves to the next multiple of eight columns.
  void Write(std::string_view text);
  void Line(std::string_view text = {});
  // Reads a command line.  Keys: characters, Backspace and Left erase, Esc
  // drops the line (a backslash, and a fresh line), F1 and Right copy one
  // character of the previous line, F3 the rest of it, Enter ends.  Ctrl-C
  // shows ^C and gives an empty line.
  std::string ReadLine();
  // A key for a yes/no question: true for Y; the answer is echoed.
  bool AskYesNo(std::string_view question);
  // "Press any key to continue . . ." and a key.
  void Pause();
  // Throws Break when Ctrl-C or Ctrl-Break waits in the keyboard buffer;
  // other keys stay there for the next prompt.
  void CheckBreak();
  // After a child program: the display as it left it.
  void Reread();

 private:
  static bool IsBreak(std::uint16_t code);

  Machine& machine_;
  ScreenKit kit_;
  std::string previous_;  // the template for F1 and F3
};

}  // namespace command
}  // namespace pc
