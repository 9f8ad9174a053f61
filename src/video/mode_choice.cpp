// Which mode a picture gets, and whether it is shrunk or doubled to fit.
#include "video/video_output.h"

namespace vanto {

namespace {

struct ModeGeometry {
  std::uint16_t mode, width, height, bytesPerRow;
};

constexpr ModeGeometry kModeTable[] = {
    {bios_mode::kCga4, 320, 200, 80},        {bios_mode::kCga2, 640, 200, 80},
    {bios_mode::kEga320, 320, 200, 40},      {bios_mode::kEga640x200, 640, 200, 80},
    {bios_mode::kEga640x350, 640, 350, 80},  {bios_mode::kMcga2, 640, 480, 80},
    {bios_mode::kVga640x480, 640, 480, 80},  {bios_mode::kVga256, 320, 200, 80},
    {bios_mode::kHerculesGraphics, 720, 350, 80},
};

// (size x 115) div 100: the bound of a doubled size, kept exact.
constexpr std::uint32_t DoublingBound(std::uint32_t size) { return size * 115 / 100; }

}  // namespace

void VideoOutput::RecordMode(std::uint16_t mode) {
  state.biosMode = mode;
  for (const ModeGeometry& g : kModeTable) {
    if (g.mode != mode) continue;
    state.screenWidth = g.width;
    state.screenHeight = g.height;
    state.bytesPerRow = g.bytesPerRow;
    return;
  }
}

void VideoOutput::ChooseVideoMode(std::uint16_t width, std::uint16_t height) {
  const std::uint32_t w = width, h = height;
  VideoState& s = state;
  for (;;) {
    s.svga = false;
    s.shrinkRows = s.shrinkColumns = s.doubleRows = s.doubleColumns = false;
    s.colours = 16;
    bool again = false;
    switch (s.adapterClass) {
      case adapter::kHercMono:
        s.rowWriter = &VideoOutput::HerculesRows;
        RecordMode(bios_mode::kHerculesGraphics);
        break;
      case adapter::kCga:
        if (w > 320) {
          RecordMode(bios_mode::kCga2);
          s.rowWriter = &VideoOutput::Cga2Rows;
        } else {
          RecordMode(bios_mode::kCga4);
          s.rowWriter = &VideoOutput::Cga4Rows;
        }
        break;
      case adapter::kMcga:
        if (h <= 200 && w <= 320) {
          // A small picture gets the 256-colour mode: from now on this is
          // a VGA.
          s.adapterClass = adapter::kVga;
          again = true;
        } else {
          // Two colours, a bit a pixel as on the CGA, but in the layout the
          // MCGA shows this mode from: 80 bytes a row at A000h.
          RecordMode(bios_mode::kMcga2);
          s.rowWriter = &VideoOutput::Mcga2Rows;
        }
        break;
      case adapter::kEga:
      case adapter::kEga64:
      case adapter::kEgaMono:
        s.rowWriter = &VideoOutput::PlanarRows;
        if (w <= 320 && h <= 200) {
          const bool small = (w == 256 && h == 192) || (w == 300 && h == 200);
          RecordMode(small ? bios_mode::kEga320 : bios_mode::kEga640x350);
        } else if (h <= 200) {
          RecordMode(bios_mode::kEga640x200);
        } else if (h > 350 && s.vga480) {
          RecordMode(bios_mode::kVga640x480);
        } else {
          RecordMode(bios_mode::kEga640x350);
        }
        break;
      case adapter::kVga:
        if (w <= 320 && h <= 200) {
          s.rowWriter = &VideoOutput::LinearRows;
          s.colours = 256;
          RecordMode(bios_mode::kVga256);
        } else if (s.AnyChipset()) {
          // The size the picture and the largest mode allow, as the height
          // of its band; the chipset's mode for the band then gives the
          // screen, which may be smaller where the family has no mode of
          // that size.
          const std::uint8_t max = s.maxSvgaMode;
          const ChipsetDriver& chipset = *s.chipset;
          std::uint16_t chosen = 0;
          if (h > 600 && max == svga_max::k1024x768) {
            chosen = 768;
          } else if (h > 480 && max <= svga_max::k800x600) {
            chosen = 600;
          } else if (h > chipset.modes[kUpTo410].height) {
            if (max <= svga_max::k640x480) chosen = 480;
          } else {
            chosen = 400;
          }
          if (chosen == 0) {
            s.adapterClass = adapter::kEga;
            s.vga480 = true;
            again = true;
            break;
          }
          const BandMode& m = chipset.modes[HeightBand(chosen)];
          s.svga = true;
          s.rowWriter = &VideoOutput::BankedRows;
          s.screenWidth = m.width;
          s.screenHeight = m.height;
          // 1024x768 records 16 colours, as it always has (the palette
          // is built the 256-colour way all the same).
          s.colours = m.width == 1024 ? 16 : 256;
          // One row in the display start's units: four bytes in the
          // chain-4 256-colour modes.
          s.bytesPerRow = static_cast<std::uint16_t>(m.width / 4);
        } else {
          // No extended modes: the EGA table, with 640x480 for tall pictures,
          // for the rest of the run.
          s.adapterClass = adapter::kEga;
          s.vga480 = true;
          again = true;
        }
        break;
      default:
        UnsupportedVideo();
    }
    if (!again) break;
  }
  if (s.svga) s.biosMode = ChipsetMode().mode;

  s.doubleRows = 2 * h <= DoublingBound(s.screenHeight);
  s.doubleColumns = s.doubleRows && 2 * w <= DoublingBound(s.screenWidth);
}

void VideoOutput::PrepareScaling(std::uint16_t width, std::uint16_t height) {
  geometry.imageCount = 0;
  ChooseVideoMode(width, height);
  VideoState& s = state;
  s.doubleRows = s.doubleRows && s.autoSize;
  s.doubleColumns = s.doubleColumns && s.autoSize;
  s.shrinkRows = std::uint32_t{height} > std::uint32_t{s.screenHeight} + 20 && s.autoSize;
  s.shrinkColumns = std::uint32_t{width} > std::uint32_t{s.screenWidth} + 20 && s.autoSize;
  // Doubling and shrinking exclude each other.  The doubling test looks at
  // the height first, so a picture far wider than the screen but short
  // would otherwise have its rows doubled while its columns are halved.
  if (s.shrinkRows || s.shrinkColumns) s.doubleRows = s.doubleColumns = false;
}

}  // namespace vanto
