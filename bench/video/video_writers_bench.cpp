// Rows per second of the program's row writers through the machine's
// display adapters: the planar 16-colour rows (write mode 2 behind the
// graphics controller), the banked 256-colour rows of an SVGA chipset, the
// linear rows of mode 13h, and the pixel-by-pixel CGA rows.  Wall-clock
// time of the writers on a simulated machine; every port access is a safe
// point of the machine, as in use.
//
//   video_writers_bench [--seconds=S]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "pc/sim/sim_world.h"
#include "video/video_output.h"

namespace {

struct Case {
  const char* name;
  pc::VideoConfig card;
  vanto::Chipset chipset;
  std::uint16_t w, h;  // the picture; the mode follows from it
};

struct Rig {
  pc::SimWorld world;
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<pc::ScreenKit> kit;
  std::string pictureDirectory;
  std::unique_ptr<vanto::VideoOutput> video;
  explicit Rig(const pc::VideoConfig& card) {
    pc::MachineConfig config;
    config.video = card;
    machine = std::make_unique<pc::Machine>(world.clock(), world, config);
    world.Attach(*machine);
    kit = std::make_unique<pc::ScreenKit>(*machine);
    video = std::make_unique<vanto::VideoOutput>(*machine, *kit, pictureDirectory);
  }
};

double RowsPerSecond(const Case& c, double seconds, std::string& mode) {
  Rig rig(c.card);
  vanto::VideoOutput& v = *rig.video;
  v.DetectVideo();
  v.state.SetChipset(static_cast<std::uint8_t>(c.chipset));
  v.state.maxSvgaMode = vanto::svga_max::k1024x768;
  v.PrepareScaling(c.w, c.h);
  vanto::gif::ColourTableRecord table;
  table.present = true;
  table.bitsPerPixel = 8;
  table.highestIndex = 255;
  for (int i = 0; i < 256; ++i)
    table.colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                                                  static_cast<std::uint8_t>(255 - i)};
  v.BuildPalette(table, vanto::gif::kGlobalTable);
  v.EnterPictureMode();
  char m[48];
  std::snprintf(m, sizeof m, "%ux%u mode %02Xh", v.state.screenWidth, v.state.screenHeight, v.state.biosMode);
  mode = m;
  v.geometry.rowStartX = 0;
  v.geometry.rowEndX = c.w;
  v.PreparePlanarRow();
  for (int x = 0; x < c.w; ++x) (*v.rowBuffer)[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x * 7);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::uint64_t rows = 0;
  double elapsed = 0;
  while (elapsed < seconds) {
    for (int y = 0; y < c.h; ++y) v.RowWriter(y);
    rows += c.h;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  v.LeavePictureMode();
  return static_cast<double>(rows) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 1.0;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds = std::atof(argv[i] + 10);
  using pc::SvgaChipset;
  using pc::VideoCard;
  const Case cases[] = {
      {"planar rows, VGA", {VideoCard::kVga, SvgaChipset::kNone}, vanto::Chipset::kNone, 640, 480},
      {"planar rows, EGA", {VideoCard::kEga, SvgaChipset::kNone}, vanto::Chipset::kNone, 640, 350},
      {"banked rows, Video 7", {VideoCard::kVga, SvgaChipset::kVideo7}, vanto::Chipset::kVideo7, 1024, 768},
      {"banked rows, Tseng", {VideoCard::kVga, SvgaChipset::kTseng}, vanto::Chipset::kTsengLabs, 800, 600},
      {"linear rows, VGA", {VideoCard::kVga, SvgaChipset::kNone}, vanto::Chipset::kNone, 320, 200},
      {"CGA two-colour rows", {VideoCard::kCga, SvgaChipset::kNone}, vanto::Chipset::kNone, 640, 200},
  };
  std::printf("%-24s %-22s %12s %14s\n", "writer", "mode", "rows/s", "pixels/s");
  for (const Case& c : cases) {
    std::string mode;
    const double rows = RowsPerSecond(c, seconds, mode);
    std::printf("%-24s %-22s %12.0f %14.0f\n", c.name, mode.c_str(), rows, rows * c.w);
  }
  return 0;
}
