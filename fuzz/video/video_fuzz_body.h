// One fuzz input through the video output: a mode choice, a palette from a
// colour table, and rows and runs drawn at any position, shared by the
// libFuzzer target and the regression test that replays saved inputs.
//
// Input layout (missing bytes read as 0):
//   0      adapter class, by index into 1 2 3 4 5 7 9 6
//   1      chipset number (any byte)          2  largest SVGA mode (any byte)
//   3      flags: 1 autoSize, 2 vga480, 4 local table, 8 no table (default
//          palette), 16 an RLE picture, 32 a bank already selected
//   4-5    picture width, 6-7 height (low byte first)
//   8      bits per pixel - 1 (low three bits), then 3 bytes per table entry
//   then records of 8 bytes: start column (3 bytes), pixel count (2), row
//   (2), last index delta (1); the row buffer is filled from the bytes that
//   follow each record.
// Any write outside the display memory, or a crash, traps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "pc/sim/sim_world.h"
#include "video/video_output.h"

namespace video_fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Word() { return Byte() | (std::uint32_t{Byte()} << 8); }
  bool more() const { return at_ < size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A machine and a program on it, made once per process.
struct Rig {
  static Rig& Get() {
    static Rig rig;
    return rig;
  }
  pc::SimWorld world;
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<pc::ScreenKit> kit;
  std::string pictureDirectory;
  std::unique_ptr<vanto::VideoOutput> video;

 private:
  Rig() {
    machine = std::make_unique<pc::Machine>(world.clock(), world, pc::MachineConfig{});
    world.Attach(*machine);
    kit = std::make_unique<pc::ScreenKit>(*machine);
    video = std::make_unique<vanto::VideoOutput>(*machine, *kit, pictureDirectory);
  }
};

// Memory outside the display's windows (A000h to BFFFh) as it was, past
// the BIOS data area (which the timer tick keeps changing).
struct OutsideDisplay {
  explicit OutsideDisplay(pc::Memory& m) : memory(m) {
    for (std::uint32_t a = kBios; a < kFirst; ++a) low.push_back(m.Read8(a));
    for (std::uint32_t a = kLast; a < pc::Memory::kSize; ++a) high.push_back(m.Read8(a));
  }
  bool Unchanged() const {
    for (std::uint32_t a = kBios; a < kFirst; ++a)
      if (memory.Read8(a) != low[a - kBios]) return false;
    for (std::uint32_t a = kLast; a < pc::Memory::kSize; ++a)
      if (memory.Read8(a) != high[a - kLast]) return false;
    return true;
  }
  static constexpr std::uint32_t kBios = 0x500, kFirst = 0xA0000, kLast = 0xC0000;
  pc::Memory& memory;
  std::vector<std::uint8_t> low, high;
};

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::int16_t kClasses[] = {1, 2, 3, 4, 5, 7, 9, 6};
  Rig& rig = Rig::Get();
  vanto::VideoOutput& v = *rig.video;
  v.state = {};
  v.geometry = {};
  v.palette = {};
  v.planar = {};
  Reader in(data, size);

  v.state.adapterClass = kClasses[in.Byte() % 8];
  v.state.SetChipset(in.Byte());
  v.state.maxSvgaMode = in.Byte();
  const std::uint8_t flags = in.Byte();
  v.state.autoSize = flags & 1;
  v.state.vga480 = flags & 2;
  const auto width = static_cast<std::uint16_t>(in.Word());
  const auto height = static_cast<std::uint16_t>(in.Word());
  vanto::gif::ColourTableRecord table;
  table.bitsPerPixel = static_cast<std::uint16_t>((in.Byte() & 7) + 1);
  table.highestIndex = static_cast<std::uint16_t>((1 << table.bitsPerPixel) - 1);
  table.present = true;
  for (int i = 0; i <= table.highestIndex; ++i)
    for (auto& c : table.colours[static_cast<std::size_t>(i)]) c = in.Byte();
  const std::uint8_t selector = (flags & 4) ? vanto::gif::kLocalTable : vanto::gif::kGlobalTable;

  try {
    if (flags & 16) {
      v.EnterRlePictureMode();
    } else {
      v.PrepareScaling(width, height);
      Check(!(v.state.doubleRows || v.state.doubleColumns) || !(v.state.shrinkRows || v.state.shrinkColumns));
      if (flags & 8) {
        v.DefaultPalette(table, selector);
      } else {
        // A built map holds only values the mode can show.
        v.BuildPalette(table, selector);
        for (int i = 0; i <= table.highestIndex; ++i) {
          const std::uint8_t value = v.palette.maps[selector][static_cast<std::size_t>(i)];
          Check(v.state.colours == 256 || v.state.svga || value < 16);
        }
      }
      v.EnterPictureMode();
      v.palette.active = v.palette.maps[selector];
    }
  } catch (const pc::ProgramEnd& end) {
    Check(end.code == 1);
    return;
  }
  if (flags & 32) v.state.currentBank = static_cast<std::uint8_t>(width);

  const OutsideDisplay before(rig.machine->memory());
  for (int records = 0; in.more() && records < 64; ++records) {
    const std::uint32_t start = in.Word() | (std::uint32_t{in.Byte()} << 16);
    const std::uint32_t count = in.Word();
    const auto y = static_cast<int>(in.Word());
    const int delta = in.Byte();
    v.geometry.rowStartX = static_cast<std::int32_t>(start);
    v.geometry.rowEndX = static_cast<std::int32_t>(start + count);
    v.geometry.lastIndex = static_cast<std::int32_t>(count) - 128 + delta;
    for (auto& b : *v.rowBuffer) b = in.more() ? in.Byte() : b;
    if (flags & 16) {
      v.DrawRun(y, static_cast<int>(start & 0xFFFF), static_cast<int>((start + count) & 0xFFFF));
    } else {
      v.PreparePlanarRow();
      v.TranslateRow();
      v.RowWriter(y);
    }
  }
  Check(before.Unchanged());
  v.LeavePictureMode();
  Check(!v.state.graphicsActive);
}

}  // namespace video_fuzz
