// The interpreter's console: teletype output through the screen kit, the
// DOS line editor on the BIOS keyboard, Ctrl-C and Ctrl-S, and the
// standard input and output a command line may redirect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/command/streams.h"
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

  // Standard output and input: `output` null for the screen, `input` null
  // for the keyboard.
  void Redirect(OutputSink* output, LineSource* input) {
    output_ = output;
    input_ = input;
  }
  bool output_on_screen() const { return output_ == nullptr; }

  // Standard output; on the screen a tab moves to the next multiple of
  // eight columns, and each line written looks at the keyboard first:
  // Ctrl-C breaks off the command, Ctrl-S holds the output until the next
  // key.
  void Write(std::string_view text);
  void Line(std::string_view text = {});
  // The screen whatever standard output is: the prompt, questions, ^C.
  void Show(std::string_view text);
  void ShowLine(std::string_view text = {});
  // A line of standard input, without its end; false when it has ended.
  // From the keyboard, a line with ^Z in it (typed as Ctrl-Z or F6) is the
  // end, and what came before the ^Z its last line.
  bool ReadInputLine(std::string& line);

  // Reads a command line.  Keys: characters, Backspace and Left erase, Esc
  // drops the line (a backslash, and a fresh line), F1 and Right copy one
  // character of the previous line, F3 the rest of it, Ctrl-Z and F6 type
  // ^Z, Enter ends.  Ctrl-C shows ^C and gives an empty line.
  std::string ReadLine();
  // A key for a yes/no question: true for Y; the answer is echoed.
  bool AskYesNo(std::string_view question);
  // "Press any key to continue . . ." and a key.
  void Pause();
  // Waits for a key on the screen's behalf (the pauses of DIR /P and
  // MORE): Ctrl-C breaks off the command.
  void WaitForKey();
  // Looks at the keys typed while a command runs: Ctrl-C or Ctrl-Break
  // throws Break; Ctrl-S holds everything until the next key.  Other keys
  // stay in the keyboard buffer, in order, for the next prompt.
  void CheckBreak();
  // After a child program: the display as it left it.
  void Reread();

 private:
  static bool IsBreak(std::uint16_t code);
  [[noreturn]] void BreakOff();
  void WriteOnScreen(std::string_view text);

  Machine& machine_;
  ScreenKit kit_;
  std::string previous_;  // the template for F1 and F3
  OutputSink* output_ = nullptr;
  LineSource* input_ = nullptr;
  bool input_ended_ = false;  // the keyboard's ^Z was read
};

}  // namespace command
}  // namespace pc
