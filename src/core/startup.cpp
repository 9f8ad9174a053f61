// Start-up, the main loop, the handling of received and typed bytes, and
// the ways the program ends.
#include <string>

#include "bplus/packets.h"
#include "bplus/transfer.h"
#include "bplus/transfer_window.h"
#include "core/app.h"
#include "core/capture.h"
#include "core/commands.h"
#include "core/config.h"
#include "core/macros.h"
#include "core/popups.h"
#include "serial/sound.h"
#include "core/split_screen.h"
#include "image/pictures.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"
#include "serial/time_services.h"
#include "term/emulator.h"
#include "term/scrollback.h"
#include "video/video_output.h"

namespace vanto {

namespace {
constexpr std::uint8_t kEnq = 5, kBel = 7, kBs = 8, kLf = 10, kFf = 12, kCr = 13, kDle = 16,
                       kEsc = 27, kXon = 17;
constexpr std::size_t kMacroAreaBytes = 10240;
}  // namespace

// Does not return: the loop has no way out, and the program ends through a halt such as the one in
// ExitProgram or FatalError.
void App::Run() {
  // Each subsystem sets its variables and hooks and registers its exit
  // routine, in this order.
  serial->Init();
  popups->Init();
  transferWindow->Init();
  bplus->Init();
  transfer->Init();
  video->DetectVideo();
  time->Init();
  settings.gifPath.clear();
  emulator->InitTerminal();
  split->Init();

  StartUp();
  // Installed only after StartUp, when the screen and the port are ready. The split-mode editor
  // calls it on each pass, which keeps received text moving while a line is typed.
  hooks.idleHook = [this] { ProcessOneReceivedByte(); };
  for (;;) MainLoopPass();
}

// An attribute holds the text colour in its low four bits and the background in the high four:
// 0x1F gives text 15 on background 1.
void App::SetTerminalColours() {
  const std::uint8_t normal = activeColours[kNormalText];
  emulator->SetColours(normal & 0x0F, normal >> 4);
}

void App::StartUp() {
  // Set before the command line is read, so that port 1 stands if no other is chosen.
  settings.port = 1;
  config->ParseCommandLine();
  if (settings.port < 1 || settings.port > 4) FatalError("Invalid port selected");
  if (!serial->OpenPort(settings.port)) FatalError("Error opening port");

  // The port's present rate and framing are read first, ApplyLineOptions then works on the
  // settings, and the result is written back to the port.
  settings.baud = serial->ReadBaud();
  serial->ReadLineParams(settings.parity, settings.dataBits, settings.stopBits);
  config->ApplyLineOptions();
  serial->SetBaud(settings.baud);
  serial->SetLineParams(settings.parity, settings.dataBits, settings.stopBits);

  // Has to come before the first drawing below, which takes its colours from this set.
  if (settings.forceMono) activeColours = popups->StoredMono();

  macroArea = pc::HeapBlock(machine.heap(), kMacroAreaBytes);
  if (!macroArea) FatalError("Not enough memory for the macros");
  scrollback->CreateScrollback();
  settings.mask7 = true;
  settings.dumpFileName = "VANTO.SCD";

  // The screen: terminal window and colours, twice cleared.
  SetTerminalColours();
  // The first clear covers all 25 rows, the status row included; the second covers only the
  // terminal window.
  kit.SetWindow(1, 1, 80, 25);
  kit.ClearWindow();
  kit.SetWindow(emulator->termWindow);
  SetTerminalColours();
  kit.ClearWindow();
  kit.NormalCursor();

  const std::uint8_t status = activeColours[kStatusLine];
  // The template overwrites the whole of row 25, so it goes up before the clock starts writing
  // there.
  popups->WriteStatusTemplate();
  time->showClock = true;
  time->showTimers = true;
  time->StartClock(73, 25, status);

  kit.WriteAt(pc::Center(BannerLine(), 80), 24, 1, status);
  // Adding 128 sets the top bit of the attribute, which text modes normally show as blinking. The
  // DrawStatusLine at the end of start-up writes over this text.
  kit.WriteAt("Initializing VANTO...", 25, 1, static_cast<std::uint8_t>(status + 128));

  emulator->SelectEmulation(true);
  macros->LoadMacros(settings.macroFileName);

  const std::uint8_t error = activeColours[kErrorMessages];
  // An empty path stands for the current directory and needs no check. An invalid one is emptied
  // after the warning, and start-up goes on.
  if (!settings.transferPath.empty() && !config->ValidatePath(settings.transferPath)) {
    kit.WriteAt("WARNING: specified transfer file path invalid - assuming current path", 1, 1, error);
    SoundAlarm(machine, settings.noise);
    settings.transferPath.clear();
  }
  if (!settings.gifPath.empty() && !config->ValidatePath(settings.gifPath)) {
    kit.WriteAt("WARNING: specified GIF/RLE file path invalid - assuming current path", 1, 1, error);
    SoundAlarm(machine, settings.noise);
    settings.gifPath.clear();
  }
  pictures->PrepareImageBuffers();

  // Leaves the banner and the warnings readable for a while before the window is cleared.
  kit.Delay(2000);
  kit.ClearWindow();
  popups->DrawStatusLine();
  // Sent last, so that a host held by XOFF resumes only when its output can be shown.
  if (settings.sendXonAtStart) serial->SendByte(kXon);
}

// Takes at most one key and one received byte, so neither a fast host nor a busy typist can shut
// out the other.
void App::MainLoopPass() {
  bool busy = false;
  if (kit.KeyWaiting()) {
    commands->HandleKey(kit.ReadKeyCode());
    busy = true;
  }
  if (serial->ByteAvailable()) {
    ProcessIncomingByte(serial->GetByte());
    busy = true;
  }
  capture->CheckGifCaptureNaming();
  capture->CheckRleCaptureNaming();

  // Acts only when the carrier changes, with online remembering the last state. A steady carrier
  // therefore does not restart the timer on every pass.
  const bool carrier = serial->CarrierDetect();
  if (carrier && !online) {
    online = true;
    time->StartTimer(1, false, 64, 25, activeColours[kStatusLine]);
  } else if (!carrier && online) {
    online = false;
    time->StopTimer(1, true);
  }
  // Nothing to do this pass: let the machine rest until something happens.
  if (!busy) machine.Yield();
}

// Masks the byte, records it in receivedTail and then acts on it. With showControls on, most
// control characters are shown as marks instead of being obeyed, so ENQ gets no answer and DLE
// starts no transfer; CR, LF and backspace still work.
void App::ProcessIncomingByte(std::uint8_t b) {
  const std::uint8_t x = serial->MaskByte(b);
  lastReceived = x;
  receivedTail.push_back(static_cast<char>(x));
  // The oldest character is dropped when the push brings the tail to 79, which leaves 78.
  if (receivedTail.size() >= 79) receivedTail.erase(0, 1);

  const bool marks = settings.showControls;
  switch (x) {
    case kEnq:
      if (marks)
        ShowControlChar(x);
      else
        bplus->AnswerEnquiry();
      return;
    case kBel:
      receivedTail = waitText;
      if (marks)
        ShowControlChar(x);
      else if (settings.noise)
        hooks.displayCharHook(x);
      return;
    case kEsc:
      receivedTail = waitText;
      if (marks)
        ShowControlChar(x);
      else
        hooks.displayCharHook(x);
      return;
    case kCr:
    case kLf:
      hooks.displayCharHook(x);
      return;
    case kBs:
      // Steps back, blanks the character and steps back again, since a backspace alone would only
      // move the cursor.
      hooks.displayStringHook("\b \b");
      return;
    case kFf:
      if (marks)
        ShowControlChar(x);
      else
        hooks.displayStringHook("\x1b[2J");
      return;
    case kDle:
      if (marks) {
        ShowControlChar(x);
        return;
      }
      // Transfers carry binary data and need all eight bits, whatever framing the session uses.
      // The user's framing is put back as soon as the transfer returns.
      serial->SetLineParams('N', 8, 1);
      transfer->RunHostTransfer();
      serial->SetLineParams(settings.parity, settings.dataBits, settings.stopBits);
      // The check of transferStarted keeps a stray DLE from ending the program.
      if (settings.exitAfterTransfer && transfer->transferStarted) ExitProgram();
      return;
    default:
      if (x < 32) {
        if (marks) ShowControlChar(x);
        return;
      }
      hooks.displayCharHook(x);
  }
}

void App::ShowControlChar(std::uint8_t x) {
  // Window coordinates used as screen coordinates: the terminal window
  // starts at 1,1.
  const int column = kit.CursorColumn();
  const int row = kit.CursorRow();
  // Adding 64 gives the letter of the control key: 7 becomes 'G' and shows as <^G>.
  const char mark[4] = {'<', '^', static_cast<char>(x + 64), '>'};
  kit.WriteAt(std::string_view(mark, 4), row, column, 31);
  kit.MoveCursor(column + 4, row);
}

// Lends the screen to the terminal for one byte: the typing cursor is put aside, the byte is shown
// at the terminal's own cursor, and the two are swapped back. Handling a single byte per call
// keeps the typing row responsive.
void App::ProcessOneReceivedByte() {
  if (!serial->ByteAvailable()) return;
  split->typingCursor = kit.SaveCursor();
  kit.RestoreCursor(split->terminalCursor);
  ProcessIncomingByte(serial->GetByte());
  split->terminalCursor = kit.SaveCursor();
  kit.RestoreCursor(split->typingCursor);
}

// In full duplex the host echoes what is typed, so only half duplex shows it here.
void App::TypedCharacter(std::uint8_t ch) {
  serial->SendByte(ch);
  if (!settings.fullDuplex) {
    if (ch == kBs) {
      hooks.displayStringHook("\b \b");
    } else if (ch == kEsc) {
      // A typed Esc in half duplex also drops the text being waited for and asks a running macro
      // to stop.
      waitText.clear();
      receivedTail.clear();
      hooks.displayStringHook("\x1b");
      macroAbort = true;
    } else {
      const char c = static_cast<char>(ch);
      hooks.displayStringHook(std::string_view(&c, 1));
    }
  }
  popups->DrawStatusLine();
}

std::string App::BannerLine() { return "VANTO version " + std::string(kVersion) + " (" + std::string(kBuildDate) + ")"; }

void App::PrintBanner() {
  kit.WriteLine(BannerLine());
  kit.WriteLine("");
  PrintBannerNotice();
}

void App::PrintBannerNotice() {
  kit.WriteLine("\"GIF\", \"GIF Format\" and \"Graphics Interchange Format\" are service marks");
  kit.WriteLine("of CompuServe Inc.");
  kit.WriteLine("");
  kit.WriteLine("The file VANTO.DOC explains every option and command key of this program.");
  kit.WriteLine("Questions, comments and pictures of your own are welcome in the picture");
  kit.WriteLine("forum on CompuServe, where new versions of VANTO are announced first.");
  kit.WriteLine("Thank you for using VANTO.");
}

// The port is closed before the halt, with dropDtrOnExit deciding whether the line is dropped too.
void App::ExitProgram() {
  kit.SetWindow(1, 1, 80, 25);
  kit.SetTextAttr(0x07);
  kit.ClearWindow();
  serial->ClosePort(settings.dropDtrOnExit);
  PrintBanner();
  pc::Halt(0);
}

// Callers rely on this not returning; StartUp goes straight on after its checks. It can run before
// a port has been opened, so ClosePort has to cope with that. DTR is not asked to drop here.
void App::FatalError(std::string_view message) {
  kit.SetWindow(1, 1, 80, 25);
  kit.SetTextAttr(0x07);
  kit.ClearWindow();
  PrintBanner();
  kit.Write("\r\n");
  kit.WriteLine(message);
  serial->ClosePort(false);
  pc::Halt(0);
}

}  // namespace vanto
