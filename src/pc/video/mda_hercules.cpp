/*
 * Emulates the MDA and the Hercules family in one class, with hercules() separating the two
 * wherever memory size, ports or status bits differ. Port writes store register values and count a
 * change, and a write to the configuration switch also remaps the display memory. Render then
 * builds either a text or a graphics frame from the registers and memory as they stand.
 */
#include "pc/video/mda_hercules.h"

#include <algorithm>

#include "pc/video/fonts.h"
#include "pc/video/text_raster.h"

namespace pc {

namespace {
constexpr std::uint8_t kText[16] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
                                    0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00};
}  // namespace

MdaHercules::MdaHercules(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock)
    : AdapterBase(config, memory, ports, clock),
      vram_(config.card == VideoCard::kMda ? 0x1000 : 0x10000, 0) {
  set_crtc_registers(crtc_.reg.data());
  ports_.Claim(0x3B0, 0x3BB, this);
  if (hercules()) ports_.Claim(0x3BF, 0x3BF, this);
  // The body runs after vram_ and the switch have been initialised, and MapMemory needs both.
  MapMemory();
}

// The mapped windows point into vram_, so they are removed while it still exists.
MdaHercules::~MdaHercules() {
  ports_.Release(this);
  memory_.MapNothing(Memory::kVideoFirst, Memory::kVideoLast);
}

// Runs at construction and again on each write to the configuration switch. The MDA's 4 KB go into
// a 32 KB window, which is eight times their size.
void MdaHercules::MapMemory() {
  if (!hercules()) {
    memory_.MapDirect(0xB0000, 0xB7FFF, vram_.data(), vram_.size(), &changes_);
    return;
  }
  memory_.MapDirect(0xB0000, 0xB7FFF, vram_.data(), 0x8000, &changes_);
  // Bit 1 opens the second 32 KB. Closing it only removes the window; the bytes stay in vram_.
  if (config_switch_ & 0x02)
    memory_.MapDirect(0xB8000, 0xBFFFF, vram_.data() + 0x8000, 0x8000, &changes_);
  else
    memory_.MapNothing(0xB8000, 0xBFFFF);
}

const ModeInfo* MdaHercules::FindMode(std::uint8_t number) const { return pc::FindMode(modes::Mda(), number); }

std::uint8_t MdaHercules::In(std::uint16_t port) {
  switch (port) {
    case 0x3B0: case 0x3B2: case 0x3B4: case 0x3B6:
      return crtc_.index;
    case 0x3B1: case 0x3B3: case 0x3B5: case 0x3B7:
      return crtc_.Read();
    case 0x3BA: {
      const RasterTiming t = raster();
      const Nanos now = clock_.Now();
      std::uint8_t status = t.Blank(now) ? 0x01 : 0x00;
      // The MDA reports only blanking, with the upper four bits set.
      if (!hercules()) return static_cast<std::uint8_t>(0xF0 | status);
      // Bit 7 low during vertical sync; bits 4-6 the model.
      if (!t.VerticalSync(now)) status |= 0x80;
      if (config_.card == VideoCard::kHerculesPlus) status |= 0x10;
      // Bits 4 to 6 read 101 for this card and 001 for the Plus.
      if (config_.card == VideoCard::kInColor) status |= 0x50;
      return status;
    }
    default:
      return 0xFF;
  }
}

void MdaHercules::Out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3B0: case 0x3B2: case 0x3B4: case 0x3B6:
      crtc_.index = value & 0x1F;
      return;
    case 0x3B1: case 0x3B3: case 0x3B5: case 0x3B7:
      WriteCrtc(crtc_.index, value);
      return;
    case 0x3B8:
      // Stored whole, since Render needs bit 7 to choose the graphics page.
      mode_control_ = value;
      Changed();
      return;
    case 0x3BF:
      config_switch_ = value & 0x03;
      // The switch must be stored first, because MapMemory reads it.
      MapMemory();
      Changed();
      return;
    default:
      return;
  }
}

void MdaHercules::WriteCrtc(std::uint8_t index, std::uint8_t value) {
  if (index >= crtc_.reg.size()) return;
  crtc_.reg[index] = value;
  Changed();
}

// The mode is ignored: the same text setup serves any mode. 29h turns on video (bit 3) and
// blinking (bit 5) and leaves bit 7 clear, which selects the first page.
void MdaHercules::ProgramMode(const ModeInfo&) {
  std::copy(kText, kText + 16, crtc_.reg.begin());
  mode_control_ = 0x29;
}

void MdaHercules::ClearMemory(const ModeInfo&) {
  // Covers all 4 KB of an MDA but only the first 32 KB of a Hercules, whose second page keeps its
  // contents.
  for (std::size_t i = 0; i + 1 < std::min<std::size_t>(vram_.size(), 0x8000); i += 2) {
    vram_[i] = ' ';
    vram_[i + 1] = 0x07;
  }
}

void MdaHercules::Render(Frame& f, RenderDetail detail) const {
  f.mode = memory_.Read8(bda::kVideoMode);
  f.generation = generation();
  // Entries other than 7 and 15 stay black; the frame's pixels need just black, normal and bright.
  f.palette.fill(Rgb{});
  f.palette[7] = {0xAA, 0xAA, 0xAA};
  f.palette[15] = {0xFF, 0xFF, 0xFF};
  for (int i = 0; i < 16; ++i) f.attribute_colours[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  const int columns = std::max(crtc_.horizontal_displayed(), 1);
  const int rows = std::max(crtc_.vertical_displayed(), 1);
  const int lines = crtc_.max_scan_line() + 1;
  const bool video = mode_control_ & 0x08;

  if (graphics()) {
    // Four interleaved banks of 8 KB; 16 pixels a character clock.
    f.text = false;
    f.cells.clear();
    f.cursor_visible = false;
    f.mono = true;
    f.width = columns * 16;
    f.height = rows * lines;
    f.columns = columns * 2;
    f.rows = rows;
    f.pixels.assign(static_cast<std::size_t>(f.width) * f.height, 0);
    if (!video) return;
    // The second page shows only when the mode control asks for it and the configuration switch
    // allows it.
    const std::size_t page = (mode_control_ & 0x80) && (config_switch_ & 0x02) ? 0x8000 : 0;
    const std::uint8_t on = config_.card == VideoCard::kInColor ? 15 : 7;
    const std::size_t start = crtc_.start_address() * 2u;
    for (int y = 0; y < f.height; ++y) {
      const std::size_t row = page + ((start + (y % lines) * 0x2000u +
                                       static_cast<std::size_t>(y / lines) * columns * 2) & 0x7FFF);
      std::uint8_t* out = &f.pixels[static_cast<std::size_t>(y) * f.width];
      for (int x = 0; x < f.width; ++x) out[x] = (vram_[row + x / 8] >> (7 - x % 8)) & 1 ? on : 0;
    }
    return;
  }

  // Text wraps at the end of the MDA's 4 KB, or of the first 32 KB on the others: 80 x 25 cells
  // take 4,000 bytes, so a start address above 0 can run past 4 KB.
  const std::size_t mask = hercules() ? 0x7FFF : 0x0FFF;
  const std::size_t start = crtc_.start_address() * 2u;
  f.text = true;
  f.mono = true;
  f.columns = columns;
  f.rows = rows;
  f.cell_width = 9;
  f.cell_height = lines;
  f.width = columns * 9;
  f.height = rows * lines;
  f.blink_enabled = mode_control_ & 0x20;
  f.cells.resize(static_cast<std::size_t>(columns) * rows * 2);
  for (std::size_t i = 0; i < f.cells.size(); ++i) f.cells[i] = video ? vram_[(start + i) & mask] : 0;
  PlaceTextCursor(f, crtc_.start_address(), crtc_.cursor_address(), columns, crtc_.cursor_off(),
                  crtc_.cursor_start(), crtc_.cursor_end());
  // Leaves before the font is fetched, so cells can be rendered without any fonts.
  if (detail == RenderDetail::kCellsOnly) {
    f.pixels.clear();
    return;
  }
  const RasterTiming t = raster();
  TextLook look;
  look.font = &TextFont(FontKind::kRom14);
  look.line_graphics = true;
  look.underline_line = lines - 2;
  look.blink_on = t.BlinkOn(clock_.Now());
  look.cursor_on = t.CursorOn(clock_.Now());
  DrawTextPixels(f, look);
}

}  // namespace pc
