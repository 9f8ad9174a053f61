#include "core/dos_shell.h"

#include "core/app.h"
#include "core/popups.h"
#include "pc/machine.h"
#include "serial/time_services.h"
#include "term/emulator.h"

namespace vanto {

DosShell::DosShell(App& app) : app_(app) {}

void DosShell::Run(const std::string& command) {
  pc::ScreenKit& kit = app_.kit;
  const pc::Rect screen{1, 1, 80, 25};
  pc::HeapBlock saved;
  if (!kit.SaveRect(screen, saved)) {
    app_.popups->ShowStatusError("Unable to safely init shell");
    return;
  }
  const pc::CursorState cursor = kit.SaveCursor();
  kit.SetWindow(screen);
  // The clock must not draw into the interpreter's screen.
  app_.time->showClock = false;
  app_.time->showTimers = false;
  kit.SetTextAttr(0x07);
  kit.ClearWindow();

  std::string parameters;
  if (command.empty()) {
    kit.WriteLine("DOS Shell - enter EXIT to return to VANTO");
  } else {
    parameters = "/C " + command;
    kit.WriteLine("* " + command);
  }
  const int error = app_.machine.Exec(app_.machine.GetEnv("COMSPEC"), parameters);

  // The child may have changed the video mode.
  kit.ReinitScreen();
  Emulator& e = *app_.emulator;
  kit.SetWindow(e.termWindow);
  e.SetColours(e.textColour, e.backColour);
  kit.RestoreRect(screen, saved.as<std::uint8_t>());
  saved.Reset();
  kit.RestoreCursor(cursor);
  app_.time->showClock = true;
  app_.time->showTimers = true;

  if (error != 0)
    app_.popups->ShowStatusError("DOS Error " + std::to_string(error) + " during shell");
}

}  // namespace vanto
