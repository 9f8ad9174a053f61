/*
 * Builds the terminal's subsystems inside one App, connects them, and runs the program. The
 * constructor hands each subsystem the ones it depends on, then sets the hooks through which the
 * terminal passes control to picture reception. VantoMain creates the App and calls Run under the
 * machine's exit handling, which supplies the exit code.
 */
#include "core/app.h"

#include "bplus/packets.h"
#include "bplus/params.h"
#include "bplus/transfer.h"
#include "bplus/transfer_window.h"
#include "core/capture.h"
#include "core/commands.h"
#include "core/config.h"
#include "core/dos_shell.h"
#include "core/macros.h"
#include "core/popups.h"
#include "core/split_screen.h"
#include "image/gif_reception.h"
#include "image/picture_captures.h"
#include "image/pictures.h"
#include "image/rle_pictures.h"
#include "pc/machine.h"
#include "serial/serial_driver.h"
#include "serial/time_services.h"
#include "term/emulator.h"
#include "term/scrollback.h"
#include "video/video_output.h"

namespace vanto {

// Members are built in the order App declares them, whatever the order here. bplus dereferences
// serial and transferWindow, so moving either below it in the struct would break it. Classes given
// *this must not use later members in their constructors: commands does not exist yet while config
// is built.
App::App(pc::Machine& m, std::vector<std::string> args)
    : machine(m),
      kit(m),
      arguments(std::move(args)),
      serial(std::make_unique<SerialDriver>(m, kit, hooks, settings)),
      time(std::make_unique<TimeServices>(m, kit)),
      popups(std::make_unique<Popups>(m, kit, *time, *serial, settings, activeColours)),
      scrollback(std::make_unique<Scrollback>(kit, m.heap(), settings)),
      emulator(std::make_unique<Emulator>(kit, *serial, *scrollback, hooks, pictureHooks, settings)),
      transferWindow(std::make_unique<TransferWindow>(m, kit, *popups, settings, activeColours)),
      bplus(std::make_unique<BPlus>(m, kit, *serial, *transferWindow, settings)),
      params(std::make_unique<Params>(*bplus)),
      transfer(std::make_unique<Transfer>(m.dos(), *bplus, *params, *transferWindow, settings)),
      video(std::make_unique<VideoOutput>(m, kit, settings.gifPath)),
      captures(std::make_unique<PictureCaptures>(m.dos())),
      gif(std::make_unique<GifReception>(PictureParts())),
      pictures(std::make_unique<Pictures>(PictureParts(), *gif)),
      config(std::make_unique<Configuration>(*this)),
      commands(std::make_unique<Commands>(*this)),
      macros(std::make_unique<Macros>(*this)),
      capture(std::make_unique<CaptureFiles>(m, kit, *popups, *scrollback, *transferWindow, *captures, *gif,
                                             *pictures, settings, activeColours)),
      split(std::make_unique<SplitScreen>(*this)),
      shell(std::make_unique<DosShell>(m, kit, *time, *popups, *emulator)) {
  // Set once gif and pictures exist. The lambdas hold `this`, which stays valid because App cannot
  // be copied.
  pictureHooks.gifPictureHook = [this] { gif->RunOnlineGif(); };
  pictureHooks.rlePictureHook = [this](bool highRes) { return pictures->rle->ReceiveRlePicture(highRes); };
  // CaptureFiles tests and clears this flag when it asks for a file name.
  pictureHooks.rlePictureDoneHook = [this](bool ended) { pictures->rlePictureDone = ended; };
}

// Defined here because deleting the subsystems needs their full types, which the header only
// forward-declares.
App::~App() = default;

// Dereferences the subsystem pointers, so it can be called only after captures, the last of them,
// is built.
PictureServices App::PictureParts() {
  return {machine, machine.dos(), kit,     *serial,  *time,    *video,
          *bplus,  *params,       *transferWindow, *popups, settings, activeColours, *captures};
}

int VantoMain(pc::Machine& machine, std::vector<std::string> arguments) {
  App app(machine, std::move(arguments));
  return pc::RunProgram(machine.exits(), [&app] { app.Run(); });
}

}  // namespace vanto
