// A machine with a given display adapter on simulated time, for the video
// tests, and int 10h with the registers a caller loads.
#pragma once

#include <memory>

#include "host/fonts/built_in_fonts.h"
#include "pc/machine.h"
#include "pc/sim/sim_world.h"

namespace pc::test {

struct VideoMachine {
  explicit VideoMachine(VideoConfig video = {}) {
    MachineConfig config;
    config.video = video;
    config.fonts = &host::BuiltInFonts();
    machine = std::make_unique<Machine>(world.clock(), world, config);
    world.Attach(*machine);
  }
  Registers Bios(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0,
                 std::uint16_t es = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.es = es;
    machine->Interrupt(0x10, r);
    return r;
  }
  void SetMode(std::uint8_t mode) { Bios(mode); }
  std::uint8_t Bda8(std::uint32_t at) { return machine->memory().Read8(at); }
  std::uint16_t Bda16(std::uint32_t at) { return machine->memory().Read16(at); }
  Memory& mem() { return machine->memory(); }
  VideoAdapter& video() { return machine->video(); }
  Frame Cells() {
    Frame f;
    video().Render(f, RenderDetail::kCellsOnly);
    return f;
  }

  SimWorld world;
  std::unique_ptr<Machine> machine;
};

}  // namespace pc::test
