// The program: every subsystem of the terminal, and the state they share.
// One instance lives for one run of the program on one machine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "serial/output_hooks.h"
#include "serial/settings.h"
#include "serial/version.h"
#include "term/emulator.h"
#include "image/picture_services.h"
#include "pc/heap.h"
#include "pc/kit/screen_kit.h"

namespace pc {
class Machine;
}

namespace vanto {

class SerialDriver;
class TimeServices;
class Popups;
class Commands;
class Configuration;
class Macros;
class CaptureFiles;
class SplitScreen;
class DosShell;
class Scrollback;
class BPlus;
class Params;
class Transfer;
class TransferWindow;
class Pictures;
class VideoOutput;
class GifReception;
class PictureCaptures;

struct App {
  App(pc::Machine& machine, std::vector<std::string> arguments);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  pc::Machine& machine;
  pc::ScreenKit kit;
  // The DOS command line, after the host options were taken out.
  std::vector<std::string> arguments;

  TerminalSettings settings;
  ColourSet activeColours;

  // Received text reaches the screen only through these.
  OutputHooks hooks;
  // Where the terminal hands the screen over to picture reception.
  PictureHooks pictureHooks;

  // Main loop state.
  bool online = false;
  std::uint8_t lastReceived = 0;
  std::string receivedTail;  // the last received bytes, at most 78
  std::string waitText;      // what a macro waits for
  bool macroAbort = false;
  pc::HeapBlock macroArea;   // 40 slots of 256 bytes

  // Subsystems, in the order they are built: each is handed those before
  // it (Run brings them up in the program's own order).
  std::unique_ptr<SerialDriver> serial;
  std::unique_ptr<TimeServices> time;
  std::unique_ptr<Popups> popups;
  std::unique_ptr<Scrollback> scrollback;
  std::unique_ptr<Emulator> emulator;
  std::unique_ptr<TransferWindow> transferWindow;
  std::unique_ptr<BPlus> bplus;
  std::unique_ptr<Params> params;
  std::unique_ptr<Transfer> transfer;
  std::unique_ptr<VideoOutput> video;
  std::unique_ptr<PictureCaptures> captures;  // the pictures' capture files
  std::unique_ptr<GifReception> gif;
  std::unique_ptr<Pictures> pictures;
  std::unique_ptr<Configuration> config;
  std::unique_ptr<Commands> commands;
  std::unique_ptr<Macros> macros;
  std::unique_ptr<CaptureFiles> capture;
  std::unique_ptr<SplitScreen> split;
  std::unique_ptr<DosShell> shell;

  // --- The spine ---------------------------------------------------------
  // Program entry: initialise every subsystem, StartUp, then the loop.
  void Run();
  void StartUp();
  void MainLoopPass();
  void ProcessIncomingByte(std::uint8_t b);
  void ProcessOneReceivedByte();
  void TypedCharacter(std::uint8_t ch);
  [[noreturn]] void ExitProgram();
  [[noreturn]] void FatalError(std::string_view message);
  void PrintBanner();
  // The banner after its name line: the service-mark notice and the
  // information lines (the usage text ends with them too).
  void PrintBannerNotice();
  static std::string BannerLine();
  void ShowControlChar(std::uint8_t x);
  // Terminal colours from the normal-text attribute of activeColours.
  void SetTerminalColours();

 private:
  // What the picture classes are built with.
  PictureServices PictureParts();
};

// Runs VANTO on `machine` with the DOS command line `arguments` and returns
// its exit code.
int VantoMain(pc::Machine& machine, std::vector<std::string> arguments);

}  // namespace vanto
