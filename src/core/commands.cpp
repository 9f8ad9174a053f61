/*
 * Turns key codes into actions. HandleKey sends characters on to App::TypedCharacter and
 * dispatches the remaining keys by scan code: most flip a setting, others open a prompt, a window
 * or a subsystem, and function keys run macros. Commands change the shared TerminalSettings
 * directly, and the status line is redrawn afterwards to match. The commands window does not run
 * the key that closes it but puts it back into the input for the next pass of the main loop.
 */
#include "core/commands.h"

#include "core/app.h"
#include "core/capture.h"
#include "core/config.h"
#include "core/config_options.h"
#include "core/dos_shell.h"
#include "core/macros.h"
#include "core/split_screen.h"
#include "term/scrollback.h"

namespace vanto {

namespace {

// Scan codes of the command keys.
enum Scan : std::uint8_t {
  kAltQ = 0x10,
  kAltE = 0x12,
  kAltU = 0x16,
  kAltP = 0x19,
  kAltA = 0x1E,
  kAltS = 0x1F,
  kAltD = 0x20,
  kAltF = 0x21,
  kAltG = 0x22,
  kAltH = 0x23,
  kAltL = 0x26,
  kAltZ = 0x2C,
  kAltX = 0x2D,
  kAltV = 0x2F,
  kAltB = 0x30,
  kAltN = 0x31,
  kAltM = 0x32,
  kHome = 0x47,
  kF1 = 0x3B,
  kF10 = 0x44,
  kShiftF1 = 0x54,
  kAltF10 = 0x71,
};

// Each line must begin with a key name of five characters, the part ShowCommandsWindow highlights.
// The 14 lines fill rows 2 to 15, all the space between the frame rows 1 and 16, so another line
// needs a taller window.
constexpr const char* kCommandLines[] = {
    "Alt-U  Dump screen/SB buffer",
    "Alt-D  Toggle Drop-DTR-on-Exit",
    "Alt-E  Toggle Exit-on-Xfer-End",
    "Alt-G  View GIF/RLE image files",
    "Alt-H  Toggle Full/Half-Duplex",
    "Alt-M  Toggle Mask-to-7-bits",
    "Alt-N  Toggle \"Noise\" (alarm)",
    "Alt-S  Split-Screen (conference) Mode",
    "Alt-Z  Clear (zap) the screen",
    "Alt-F  Set new transfer path",
    "Alt-L  Load new macros file",
    "Alt-P  Set new GIF/RLE path",
    "Alt-V  View Scrollback Buffer",
    "Alt-X  Exit VANTO",
};

// Changes only the letters a to z, so other characters in a path, accented ones included, stay as
// typed.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

Commands::Commands(App& app) : app_(app) {}

int Commands::MacroSlot(std::uint8_t scan) {
  if (scan >= kF1 && scan <= kF10) return scan - kF1;
  // Shift, Ctrl and Alt with F1 to F10 have consecutive scan codes. Subtracting 0x4A continues
  // after slots 0 to 9: Shift-F1 (0x54) is slot 10 and Alt-F10 (0x71) is slot 39, the last of the
  // 40 macro slots.
  if (scan >= kShiftF1 && scan <= kAltF10) return scan - 0x4A;
  return -1;
}

void Commands::HandleKey(std::uint16_t code) {
  // A character has a nonzero low byte; a command key has zero there and its scan code in the high
  // byte. So 0x1E61 types an a, while 0x1E00 is Alt-A.
  if (code & 0xFF) {
    app_.TypedCharacter(static_cast<std::uint8_t>(code & 0xFF));
    return;
  }
  TerminalSettings& s = app_.settings;
  const auto scan = static_cast<std::uint8_t>(code >> 8);
  switch (scan) {
    case kAltQ: s.showControls = !s.showControls; break;
    case kAltE: s.exitAfterTransfer = !s.exitAfterTransfer; break;
    case kAltU: DumpCommand(); break;
    case kAltP:
      if (!PathCommand("New GIF/RLE path: ", s.gifPath, options::kShortPath)) return;
      break;
    case kAltA: app_.shell->Run(""); break;
    case kAltS: app_.split->Run(); break;
    case kAltD: s.dropDtrOnExit = !s.dropDtrOnExit; break;
    case kAltF:
      if (!PathCommand("New file xfer path: ", s.transferPath, options::kLongPath)) return;
      break;
    case kAltG: app_.config->RunViewer(); break;
    case kAltH: s.fullDuplex = !s.fullDuplex; break;
    case kAltL: MacrosFileCommand(); break;
    case kAltZ: app_.kit.ClearWindow(); break;
    // Needs no break, as ExitProgram does not return.
    case kAltX: app_.ExitProgram();
    case kAltV: app_.scrollback->ViewScrollback(); break;
    case kAltB: s.pictureFlag = !s.pictureFlag; break;
    case kAltN: s.noise = !s.noise; break;
    case kAltM: s.mask7 = !s.mask7; break;
    case kHome: ShowCommandsWindow(); break;
    default:
      if (const int slot = MacroSlot(scan); slot >= 0) RunMacroKey(slot);
      break;
  }
  app_.popups->DrawStatusLine();
}

// The key list is written as two strings because a hex escape takes in every hex digit after it,
// and the B would be read as one.
void Commands::DumpCommand() {
  // What the dump achieved is not reported.
  switch (app_.popups->ChoicePrompt("[S]creen, Scrollback [B]uffer, [Esc]: ", "\x1b" "BS")) {
    case 'S': app_.capture->DumpToFile(false); break;
    case 'B': app_.capture->DumpToFile(true); break;
    default: break;
  }
}

void Commands::RunMacroKey(int slot) {
  Macros& macros = *app_.macros;
  // Expanded before the prefix test, so the expanded text decides between a shell command and text
  // to send.
  const std::string text = macros.ExpandMacro(macros.SlotText(slot));
  if (text.starts_with(Macros::kShellPrefix))
    app_.shell->Run(text.substr(Macros::kShellPrefix.size()));
  else
    macros.SendMacro(text);
}

void Commands::MacrosFileCommand() {
  TerminalSettings& s = app_.settings;
  const std::string name = app_.popups->EditPrompt("New macros file name: ", s.macroFileName);
  if (name.empty()) return;
  // Cut to the length the setting allows; the shortened name is also the one loaded. An empty
  // answer leaves both the name and the loaded macros alone.
  s.macroFileName = name.substr(0, options::kShortPath);
  app_.macros->LoadMacros(s.macroFileName);
}

bool Commands::PathCommand(std::string_view prompt, std::string& field, std::size_t capacity) {
  std::string path = app_.popups->EditPrompt(prompt, field);
  // With the backslash rule below this turns a bare drive into its root
  // and drops a trailing backslash from any other path.
  if (!path.empty() && path.back() != '\\') path += '\\';
  if (path.empty()) return false;
  path = Upper(path);
  options::DropTrailingBackslash(path);
  // The length is tested first, so a path too long to store is refused without any directory
  // change. The old path stays in `field` until the new one has passed both tests.
  if (path.size() <= capacity && app_.config->ValidatePath(path))
    field = path;
  else
    app_.popups->ShowStatusError("Invalid path - assuming original");
  // True for a refused path too: it only tells HandleKey that the status line still has to be
  // redrawn.
  return true;
}

void Commands::ShowCommandsWindow() {
  pc::ScreenKit& kit = app_.kit;
  Popups& popups = *app_.popups;
  if (!popups.OpenPopup(commandsWindow_, 40, 1, 80, 16, " VANTO Commands ")) return;
  kit.HiddenCursor();
  const ColourSet& c = app_.activeColours;
  int row = 2;
  for (const char* line : kCommandLines) {
    kit.WriteAt(line, row, 42, c[kWindowNormal]);
    kit.PaintAt(row, 42, 5, c[kWindowHighlight]);
    ++row;
  }
  // The key is read before the window closes. Home pressed here goes back into the input and so
  // opens the window again.
  const std::uint16_t key = kit.ReadKeyCode();
  popups.ClosePopup(commandsWindow_);
  // A command key is run next by the main loop; a character only closes.
  if ((key & 0xFF) == 0) kit.UnreadKey(key);
}

}  // namespace vanto
