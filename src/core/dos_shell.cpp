/*
 * Lends the screen to a DOS command or an interactive interpreter and rebuilds the terminal
 * afterwards. Run saves the screen and cursor, stops the clock displays, waits in Exec until the
 * child ends, then puts everything back. If the screen cannot be saved, nothing is run.
 */
#include "core/dos_shell.h"

#include "core/popups.h"
#include "pc/machine.h"
#include "serial/time_services.h"
#include "term/emulator.h"

namespace vanto {

DosShell::DosShell(pc::Machine& machine, pc::ScreenKit& kit, TimeServices& time, Popups& popups,
                   Emulator& terminal)
    : machine_(machine), kit_(kit), time_(time), popups_(popups), terminal_(terminal) {}

void DosShell::Run(const std::string& command) {
  pc::ScreenKit& kit = kit_;
  const pc::Rect screen{1, 1, 80, 25};
  pc::HeapBlock saved;
  if (!kit.SaveRect(screen, saved)) {
    popups_.ShowStatusError("Unable to safely init shell");
    return;
  }
  const pc::CursorState cursor = kit.SaveCursor();
  kit.SetWindow(screen);
  // The clock must not draw into the interpreter's screen.
  time_.showClock = false;
  time_.showTimers = false;
  kit.SetTextAttr(0x07);
  kit.ClearWindow();

  std::string parameters;
  if (command.empty()) {
    kit.WriteLine("DOS Shell - enter EXIT to return to VANTO");
  } else {
    // /C makes the interpreter run this one command and leave; with no parameters it stays until
    // EXIT.
    parameters = "/C " + command;
    kit.WriteLine("* " + command);
  }
  const int error = machine_.Exec(machine_.GetEnv("COMSPEC"), parameters);

  // The child may have changed the video mode.
  kit.ReinitScreen();
  Emulator& e = terminal_;
  kit.SetWindow(e.termWindow);
  e.SetColours(e.textColour, e.backColour);
  kit.RestoreRect(screen, saved.as<std::uint8_t>());
  saved.Reset();
  kit.RestoreCursor(cursor);
  time_.showClock = true;
  time_.showTimers = true;

  // Reported last, because restoring the screen would have wiped an earlier message.
  if (error != 0)
    popups_.ShowStatusError("DOS Error " + std::to_string(error) + " during shell");
}

}  // namespace vanto
