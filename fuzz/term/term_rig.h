// The terminal emulator on a machine of its own, driven straight from the
// calling thread: no program thread, no baton, simulated time.  The fuzz
// target, the benchmarks and the fuzz regression test use it to push bytes
// through EmulateChar quickly; scenario tests use the full harness instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "pc/keyboard.h"
#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "pc/sim/loopback_line.h"
#include "serial/output_hooks.h"
#include "serial/serial_driver.h"
#include "serial/settings.h"
#include "term/emulator.h"
#include "term/scrollback.h"

namespace term_rig {

// Nothing outside the machine: waiting jumps simulated time, and a program
// that waits for a key gets Esc at once (the RLE hand-over waits for one).
class QuietWorld final : public pc::World {
 public:
  explicit QuietWorld(pc::SimClock& clock) : clock_(clock) {}
  void AtSafePoint(pc::Machine&) override {}
  void WaitUntil(pc::Machine&, pc::Nanos deadline) override { clock_.SkipTo(deadline); }
  void ProgramIdle(pc::Machine& machine) override {
    if (machine.keyboard().empty()) machine.keyboard().Push(pc::key::kEsc);
  }

 private:
  pc::SimClock& clock_;
};

// The emulator and the scrollback with the collaborators they are built
// with: a screen kit, a serial driver on COM1, the output and picture
// hooks (the pictures do nothing until a test points them elsewhere) and
// the settings.
class TermRig {
 public:
  explicit TermRig(int scrollbackLines = 24,
                   std::string_view idString = vanto::kDefaultIdString) {
    pc::MachineConfig config;
    config.com[0] = &line;
    machine = std::make_unique<pc::Machine>(clock, world, config);
    budget_ = machine->heap().budget();
    kit = std::make_unique<pc::ScreenKit>(*machine);
    serial = std::make_unique<vanto::SerialDriver>(*machine, *kit, hooks, settings);
    scrollback = std::make_unique<vanto::Scrollback>(*kit, machine->heap(), settings);
    pictures.gifPictureHook = [] {};
    pictures.rlePictureHook = [](bool) { return false; };
    pictures.rlePictureDoneHook = [](bool) {};
    term = std::make_unique<vanto::Emulator>(*kit, *serial, *scrollback, hooks, pictures, settings, idString);
    serial->Init();
    serial->OpenPort(1);
    Reset(scrollbackLines);
  }

  // The terminal as start-up leaves it: nothing waiting on the line or in
  // the ring, a fresh scrollback, the emulator initialised and selected,
  // a blank window, the whole heap budget.
  void Reset(int scrollbackLines = 24) {
    for (;;) {
      while (serial->ByteAvailable()) serial->GetByte();
      const bool uartHolds = machine->In8(0x3FD) & 1;
      if (!uartHolds && line.pending_to_machine() == 0) break;
      machine->Delay(1);
    }
    line.PeerReadAll();
    machine->keyboard().Clear();
    machine->heap().set_budget(budget_);
    settings = vanto::TerminalSettings{};
    settings.scrollbackLines = scrollbackLines;
    scrollback->CreateScrollback();
    term->InitTerminal();
    term->SelectEmulation(true);
    kit->ClearWindow();
  }

  vanto::Emulator& emulator() { return *term; }

  void Feed(std::string_view bytes) {
    for (char c : bytes) term->EmulateChar(static_cast<std::uint8_t>(c));
  }

  pc::SimClock clock;
  QuietWorld world{clock};
  pc::LoopbackLine line;
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<pc::ScreenKit> kit;
  vanto::TerminalSettings settings;
  vanto::OutputHooks hooks;
  vanto::PictureHooks pictures;
  std::unique_ptr<vanto::SerialDriver> serial;
  std::unique_ptr<vanto::Scrollback> scrollback;
  std::unique_ptr<vanto::Emulator> term;

 private:
  std::size_t budget_ = 0;
};

}  // namespace term_rig
