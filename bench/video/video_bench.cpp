// The display adapters' speed: frames rendered per second (text with its
// font, a 1024 x 768 byte-a-pixel screen, a planar one), and video memory
// written through the machine's memory map (text cells, planar pixels in
// write mode 2, banked rows of a 1024 x 768 picture).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "host/fonts/built_in_fonts.h"
#include "pc/machine.h"
#include "pc/sim/sim_world.h"

namespace {

struct Rig {
  explicit Rig(pc::VideoConfig video) {
    pc::MachineConfig config;
    config.video = video;
    config.fonts = &host::BuiltInFonts();
    machine = std::make_unique<pc::Machine>(world.clock(), world, config);
    world.Attach(*machine);
  }
  void Bios(std::uint16_t ax, std::uint16_t bx = 0) {
    pc::Registers r;
    r.ax = ax;
    r.bx = bx;
    machine->Interrupt(0x10, r);
  }
  pc::SimWorld world;
  std::unique_ptr<pc::Machine> machine;
};

void FillText(pc::Memory& m) {
  for (int i = 0; i < 2000; ++i)
    m.Write16(0xB8000 + 2 * i, static_cast<std::uint16_t>(((i % 127) << 8) | (32 + i % 200)));
}

void BM_RenderText80x25(benchmark::State& state) {
  Rig rig({pc::VideoCard::kVga, pc::SvgaChipset::kNone});
  FillText(rig.machine->memory());
  pc::Frame frame;
  const auto detail = state.range(0) ? pc::RenderDetail::kPixels : pc::RenderDetail::kCellsOnly;
  for (auto _ : state) {
    rig.machine->video().Render(frame, detail);
    benchmark::DoNotOptimize(frame.cells.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "720x400 pixels" : "cells only");
}
BENCHMARK(BM_RenderText80x25)->Arg(1)->Arg(0);

void BM_Render1024x768(benchmark::State& state) {
  Rig rig({pc::VideoCard::kVga, pc::SvgaChipset::kTseng});
  rig.Bios(0x0037);
  pc::Frame frame;
  for (auto _ : state) {
    rig.machine->video().Render(frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Render1024x768);

void BM_Render640x480Planar(benchmark::State& state) {
  Rig rig({pc::VideoCard::kVga, pc::SvgaChipset::kNone});
  rig.Bios(0x0012);
  pc::Frame frame;
  for (auto _ : state) {
    rig.machine->video().Render(frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Render640x480Planar);

void BM_TextCellWrites(benchmark::State& state) {
  Rig rig({static_cast<pc::VideoCard>(state.range(0)), pc::SvgaChipset::kNone});
  pc::Memory& m = rig.machine->memory();
  for (auto _ : state) FillText(m);
  state.SetBytesProcessed(state.iterations() * 4000);
  state.SetLabel(state.range(0) == static_cast<int>(pc::VideoCard::kVga) ? "vga (planes)" : "cga (direct)");
}
BENCHMARK(BM_TextCellWrites)->Arg(static_cast<int>(pc::VideoCard::kVga))->Arg(static_cast<int>(pc::VideoCard::kCga));

// Write mode 2, bit mask set: a read to load the latches and a write of
// the colour, for every byte of a 640 x 480 screen.
void BM_PlanarWrites(benchmark::State& state) {
  Rig rig({pc::VideoCard::kVga, pc::SvgaChipset::kNone});
  rig.Bios(0x0012);
  pc::Machine& machine = *rig.machine;
  machine.Out16(0x3CE, 0x0205);
  machine.Out16(0x3CE, 0x8008);
  pc::Memory& m = machine.memory();
  for (auto _ : state) {
    for (std::uint32_t a = 0; a < 80 * 480; ++a) {
      benchmark::DoNotOptimize(m.Read8(0xA0000 + a));
      m.Write8(0xA0000 + a, static_cast<std::uint8_t>(a));
    }
  }
  state.SetBytesProcessed(state.iterations() * 80 * 480);
}
BENCHMARK(BM_PlanarWrites);

// Rows of a 1024 x 768 picture as block moves into the window, with the
// bank switched through the chipset's registers when a row needs it.
void BM_BankedRows(benchmark::State& state) {
  Rig rig({pc::VideoCard::kVga, pc::SvgaChipset::kAti});
  rig.Bios(0x0065);
  pc::Machine& machine = *rig.machine;
  std::vector<std::uint8_t> row(1024, 0x5A);
  for (auto _ : state) {
    int bank = -1;
    for (std::uint32_t y = 0; y < 768; ++y) {
      const std::uint32_t a = y * 1024;
      if (static_cast<int>(a >> 16) != bank) {
        bank = static_cast<int>(a >> 16);
        machine.Out8(0x1CE, 0xB2);
        const std::uint8_t old = machine.In8(0x1CF);
        machine.Out16(0x1CE, static_cast<std::uint16_t>((((old & 0xE1) | (bank * 2)) << 8) | 0xB2));
      }
      machine.memory().CopyIn(0xA0000 + (a & 0xFFFF), row.data(), row.size());
    }
  }
  state.SetBytesProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(BM_BankedRows);

}  // namespace

BENCHMARK_MAIN();
