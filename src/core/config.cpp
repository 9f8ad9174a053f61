/*
 * Builds the start-up settings from the environment and the command line, and runs the starts that
 * end without a terminal session. ParseCommandLine reads the environment first and the start
 * options after it, so an argument overrides a variable; the usage and viewer requests are tested
 * around that step and do not return. The parsing rules sit in the options namespace, while the
 * code here does the work that needs the screen, the port or the disk.
 */
#include "core/config.h"

#include "core/app.h"
#include "core/config_options.h"
#include "core/popups.h"
#include "serial/sound.h"
#include "image/pictures.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"
#include "serial/time_services.h"
#include "term/emulator.h"

namespace vanto {

namespace {

constexpr const char* kUsageLines[] = {
    "Syntax: VANTO {options...}",
    "Commonly used options:",
    "  /O            Force offline view mode.",
    "  /C<portnum>   Select desired commport (1 - 4)  Default port is 1",
    "  /B<baudrate>  Select desired baudrate (normally all port params selections",
    "                  are done automatically - this is _not_ needed.)",
    "  /H            Select half-duplex communications",
    "  /Q            Automatically send XON on startup (for ATO and TAPCIS)",
    "  /X            Exit on completion of B/BPlus proto file transfer",
    "  /F<path>      Set path for transfered files to be stored under",
    "  /G<path>      Set path for captured GIF/RLE image files to be stored under",
    "  /L<filename>  Name of alternate macros file",
};

// The whole screen in light grey on black, cleared.
void ClearWholeScreen(pc::ScreenKit& kit) {
  kit.SetWindow(1, 1, 80, 25);
  kit.SetTextAttr(0x07);
  kit.ClearWindow();
}

}  // namespace

Configuration::Configuration(App& app) : app_(app) {}

void Configuration::ReadEnvironment() {
  const pc::Machine& m = app_.machine;
  const bool portValid =
      options::ApplyEnvironment(app_.settings, [&m](std::string_view name) { return m.GetEnv(name); });
  // The port is checked before the arguments are read: KTPORT=5 ends the program here even when
  // /C2 is on the command line.
  if (!portValid) app_.FatalError("Invalid environment port variable");
}

void Configuration::ParseCommandLine() {
  ReadEnvironment();
  const std::vector<std::string>& args = app_.arguments;
  if (options::WantsUsage(args)) PrintUsage();
  // Every option with the letter E asks for the viewer, /EG included.
  if (options::WantsViewerAtOnce(args)) RunOfflineViewerAndExit();
  options::ApplyStartOptions(app_.settings, args);
  // Tested after the start options, so the viewer sees a /G path given anywhere on the line. With
  // /E it gets only what the environment set.
  if (options::WantsViewerAfterOptions(args)) RunOfflineViewerAndExit();

  // An address without its IRQ, or the other way round, is not used.
  const TerminalSettings& s = app_.settings;
  // Zero means not given, and OverrideValue also returns it for text it cannot use: /A$3F8 with
  // /Ixyz leaves the port's address alone.
  if (s.baseOverride != 0 && s.irqOverride != 0)
    app_.serial->SetPortAddress(s.port, s.baseOverride, s.irqOverride);
}

void Configuration::ApplyLineOptions() { options::ApplyLineOptions(app_.settings, app_.arguments); }

void Configuration::PrintUsage() {
  pc::ScreenKit& kit = app_.kit;
  ClearWholeScreen(kit);
  kit.WriteLine(App::BannerLine());
  for (const char* line : kUsageLines) kit.WriteLine(line);
  kit.WriteLine("");
  app_.PrintBannerNotice();
  pc::Halt(0);
}

void Configuration::RunOfflineViewerAndExit() {
  pc::ScreenKit& kit = app_.kit;
  Emulator& term = *app_.emulator;
  ClearWholeScreen(kit);
  kit.SetWindow(term.termWindow);
  term.SetColours(7, 0);
  kit.ClearWindow();
  kit.NormalCursor();

  app_.pictures->PrepareImageBuffers();

  const std::uint8_t status = app_.activeColours[kStatusLine];
  app_.popups->WriteStatusTemplate();
  app_.time->showClock = true;
  app_.time->showTimers = true;
  // The clock sits at column 73 of the bottom row and takes the status line's colours.
  app_.time->StartClock(73, 25, status);

  RunViewer();

  // Reached as well when RunViewer could not save the screen and came back at once.
  ClearWholeScreen(kit);
  app_.PrintBanner();
  pc::Halt(0);
}

void Configuration::RunViewer() {
  pc::ScreenKit& kit = app_.kit;
  const pc::Rect whole{1, 1, 80, 25};
  pc::HeapBlock screen;
  // Without a copy of the screen nothing could be put back, so the viewer does not start.
  if (!kit.SaveRect(whole, screen)) {
    SoundAlarm(app_.machine, app_.settings.noise);
    return;
  }
  const pc::CursorState cursor = kit.SaveCursor();

  app_.pictures->ViewerMain();

  // The viewer may have left a graphics mode behind: read the display
  // state again and set the terminal up as it was.
  kit.ReinitScreen();
  const Emulator& term = *app_.emulator;
  kit.SetWindow(term.termWindow);
  app_.SetTerminalColours();

  kit.RestoreRect(whole, screen.as<std::uint8_t>());
  screen.Reset();
  kit.RestoreCursor(cursor);
  app_.time->showClock = true;
  app_.time->showTimers = true;
}

bool Configuration::ValidatePath(std::string& path) {
  pc::DosFileSystem& dos = app_.machine.dos();
  const char drive = dos.current_drive();
  std::string here;
  // If the present directory cannot be read there is nothing to return to, so the test ends before
  // anything is changed.
  if (dos.GetCurrentDir(0, here) != pc::kDosOk) return false;

  options::DropTrailingBackslash(path);

  // Changing into the path also moves the current directory of the drive
  // it names; remember that one too, to put it back.
  const bool namesDrive = path.size() >= 2 && path[1] == ':';
  std::string there = here;
  if (namesDrive && dos.GetCurrentDir(path[0], there) != pc::kDosOk) return false;

  // Entering the directory is the test itself, so it has to be undone below.
  const bool exists = dos.ChangeDir(path) == pc::kDosOk;
  if (exists) dos.ChangeDir(there);
  // The starting directory goes back after the one of the named drive: when both are on the same
  // drive, the last change is the one that stays.
  dos.ChangeDir(here);
  dos.SetCurrentDrive(drive);
  return exists;
}

}  // namespace vanto
