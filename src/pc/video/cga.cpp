/*
 * Emulates the CGA and, on top of it, the MCGA as register state plus display memory. Port writes
 * only store values and count a change, and a frame is worked out from registers and memory when
 * Render is called. RenderCga does this for the CGA modes of both cards and writes colour numbers
 * as pixels, so each card's FillPalette decides what those numbers look like. CPU writes reach the
 * display memory through direct mappings, which are handed the change counter's address because
 * they bypass Out.
 */
#include "pc/video/cga.h"

#include <algorithm>
#include <cstring>

#include "pc/video/dac_bios.h"
#include "pc/video/fonts.h"
#include "pc/video/text_raster.h"

namespace pc {

namespace {
// 6845 parameters R0-R15 of the CGA's three timings.
constexpr std::uint8_t kText40[16] = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                      0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
// R1 gives 80 columns, R6 25 rows and R9 a last scan line of 7, so Render arrives at 640x200 with
// 8x8 cells.
constexpr std::uint8_t kText80[16] = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                      0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
// 40 columns, 100 rows of 2 scan lines: 200 lines, with the width of 320 or 640 decided by the
// mode control register.
constexpr std::uint8_t kGraphics[16] = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70,
                                        0x02, 0x01, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint16_t kPorts = 0x3D0;
}  // namespace

// Bits 2, 1 and 0 switch red, green and blue at AAh, and bit 3 adds 55h to all three: 12 gives
// FF,55,55. Higher bits of the index are ignored.
Rgb Cga::Colour(int index) {
  const int i = index & 0x0F;
  const std::uint8_t hi = (i & 8) ? 0x55 : 0x00;
  Rgb c{static_cast<std::uint8_t>(((i & 4) ? 0xAA : 0) + hi), static_cast<std::uint8_t>(((i & 2) ? 0xAA : 0) + hi),
        static_cast<std::uint8_t>(((i & 1) ? 0xAA : 0) + hi)};
  if (i == 6) c.g = 0x55;  // the monitor turns dark yellow into brown
  return c;
}

Cga::Cga(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock)
    : Cga(config, memory, ports, clock, 0x4000) {
  // Mapped here and not in the shared constructor, because the MCGA lays out its windows
  // differently. The 16 KB size is smaller than the 32 KB window, hence the second image.
  memory_.MapDirect(0xB8000, 0xBFFFF, vram_.data(), vram_.size(), &changes_);
}

Cga::Cga(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock,
         std::size_t vram_bytes)
    : AdapterBase(config, memory, ports, clock), vram_(vram_bytes, 0) {
  // The base class writes cursor locations straight into this array, so it has to remain a member
  // that lives as long as the adapter.
  set_crtc_registers(crtc_.reg.data());
  ports_.Claim(kPorts, kPorts + 0x0F, this);
}

// The mappings point into vram_, so they must go before the vector is destroyed; a destructor body
// runs ahead of the members' own destruction.
Cga::~Cga() {
  ports_.Release(this);
  memory_.MapNothing(Memory::kVideoFirst, Memory::kVideoLast);
}

const ModeInfo* Cga::FindMode(std::uint8_t number) const { return pc::FindMode(modes::Cga(), number); }

std::uint8_t Cga::In(std::uint16_t port) {
  switch (port & 0x0F) {
    case 0x0: case 0x2: case 0x4: case 0x6:
      return crtc_.index;
    case 0x1: case 0x3: case 0x5: case 0x7:
      return crtc_.Read();
    case 0xA: {
      const RasterTiming t = raster();
      // One reading of the clock serves both status bits, so they describe the same instant.
      const Nanos now = clock_.Now();
      return static_cast<std::uint8_t>(0xF0 | (t.Blank(now) ? 0x01 : 0) | (t.VerticalSync(now) ? 0x08 : 0));
    }
    default:
      return 0xFF;
  }
}

void Cga::Out(std::uint16_t port, std::uint8_t value) {
  switch (port & 0x0F) {
    case 0x0: case 0x2: case 0x4: case 0x6:
      // Five bits reach 0 to 31, exactly the size of the register array.
      crtc_.index = value & 0x1F;
      return;
    case 0x1: case 0x3: case 0x5: case 0x7:
      WriteCrtc(crtc_.index, value);
      return;
    case 0x8:
      mode_control_ = value & 0x3F;
      Changed();
      return;
    case 0x9:
      colour_select_ = value & 0x3F;
      Changed();
      return;
    default:
      return;
  }
}

void Cga::WriteCrtc(std::uint8_t index, std::uint8_t value) {
  if (index >= crtc_.reg.size()) return;
  crtc_.reg[index] = value;
  Changed();
}

void Cga::ProgramMode(const ModeInfo& m) {
  const std::uint8_t* params = m.text() ? (m.columns == 40 ? kText40 : kText80) : kGraphics;
  // R12 to R15 are zero in all three tables, so a mode set also returns the start address and the
  // cursor to 0.
  std::copy(params, params + 16, crtc_.reg.begin());
  mode_control_ = CgaModeControl(m.number);
  // In mode 6 the low four bits colour the set pixels, here white (15). Elsewhere 30h means
  // background 0 with the bright cyan, magenta and white set: 11, 13, 15.
  colour_select_ = m.number == 6 ? 0x3F : 0x30;
}

void Cga::ClearMemory(const ModeInfo& m) {
  if (m.text()) {
    // The bound is 16 KB whatever the size of vram_, so on the MCGA a text mode set leaves the
    // other 48 KB as they were.
    for (std::size_t i = 0; i + 1 < 0x4000; i += 2) {
      vram_[i] = ' ';
      vram_[i + 1] = 0x07;
    }
  } else {
    std::fill(vram_.begin(), vram_.begin() + 0x4000, 0);
  }
}

void Cga::FillPalette(Frame& f) const {
  for (int i = 0; i < 16; ++i) f.palette[static_cast<std::size_t>(i)] = Colour(i);
}

void Cga::Render(Frame& f, RenderDetail detail) const {
  FillPalette(f);
  RenderCga(f, detail);
}

// Leaves the palette alone: the caller fills it. Sizes come from the CRTC registers and not from
// the mode number, so a program that reprograms the 6845 gets the screen it asked for.
void Cga::RenderCga(Frame& f, RenderDetail detail) const {
  f.mode = memory_.Read8(bda::kVideoMode);
  f.generation = generation();
  f.mono = false;
  for (int i = 0; i < 16; ++i) f.attribute_colours[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  // A program may write 0 to these registers; at least one column and row keeps the frame from
  // being empty.
  const int columns = std::max(crtc_.horizontal_displayed(), 1);
  const int rows = std::max(crtc_.vertical_displayed(), 1);
  const int lines = crtc_.max_scan_line() + 1;
  // The 6845 counts character cells of two bytes: a start address of 800h is byte 1000h, the
  // second 80-column page.
  const std::size_t start = crtc_.start_address() * 2u;
  const bool graphics = mode_control_ & 0x02;
  const bool video = mode_control_ & 0x08;

  if (!graphics) {
    const RasterTiming t = raster();
    f.text = true;
    f.columns = columns;
    f.rows = rows;
    f.cell_width = 8;
    f.cell_height = lines;
    f.width = columns * 8;
    f.height = rows * lines;
    f.blink_enabled = mode_control_ & 0x20;
    f.cells.resize(static_cast<std::size_t>(columns) * rows * 2);
    // With video off the cells are zeroed but keep their count, so the frame's size does not
    // change.
    for (std::size_t i = 0; i < f.cells.size(); ++i) f.cells[i] = video ? Byte(start + i) : 0;
    PlaceTextCursor(f, crtc_.start_address(), crtc_.cursor_address(), columns, crtc_.cursor_off(),
                    crtc_.cursor_start(), crtc_.cursor_end());
    // Must return before TextFont, which throws when the adapter has no fonts.
    if (detail == RenderDetail::kCellsOnly) {
      f.pixels.clear();
      return;
    }
    TextLook look;
    // CGA text has 8 lines a cell; the MCGA's mode set makes it 16 and so takes the taller font.
    look.font = lines > 8 ? &TextFont(FontKind::kRom16) : &TextFont(FontKind::kRom8);
    look.blink_on = t.BlinkOn(clock_.Now());
    look.cursor_on = t.CursorOn(clock_.Now());
    DrawTextPixels(f, look);
    return;
  }

  // Graphics: two scan lines of a character row are two pixel rows, the
  // second 8 KB further on.
  f.text = false;
  // The caller may pass a frame that last held text, so its cells and cursor are cleared.
  f.cells.clear();
  f.cursor_visible = false;
  const bool hires = mode_control_ & 0x10;
  f.width = columns * (hires ? 16 : 8);
  f.height = rows * lines;
  f.columns = columns * (hires ? 2 : 1);
  f.rows = rows;
  // Zeroed first, so that returning with video off leaves a blank picture of the right size.
  f.pixels.assign(static_cast<std::size_t>(f.width) * f.height, 0);
  if (!video) return;
  const int background = colour_select_ & 0x0F;
  int four[4];
  // This bit takes precedence over the palette choice in colour select bit 5.
  if (mode_control_ & 0x04) {  // colour burst off: cyan, red, white
    four[1] = 3, four[2] = 4, four[3] = 7;
  } else if (colour_select_ & 0x20) {
    four[1] = 3, four[2] = 5, four[3] = 7;
  } else {
    four[1] = 2, four[2] = 4, four[3] = 6;
  }
  four[0] = background;
  // Intensity applies to colours 1 to 3 only; the background has its own intensity bit in colour
  // select.
  if (colour_select_ & 0x10)
    for (int i = 1; i < 4; ++i) four[i] |= 8;
  for (int y = 0; y < f.height; ++y) {
    const std::size_t row = start + static_cast<std::size_t>(y / lines) * columns * 2 + (y % lines) * 0x2000u;
    std::uint8_t* out = &f.pixels[static_cast<std::size_t>(y) * f.width];
    for (int x = 0; x < f.width; ++x) {
      if (hires) {
        const std::uint8_t b = Byte(row + x / 8);
        out[x] = (b >> (7 - x % 8)) & 1 ? static_cast<std::uint8_t>(background) : 0;
      } else {
        const std::uint8_t b = Byte(row + x / 4);
        // Four pixels a byte, the leftmost in the top two bits: x % 4 = 0 shifts by 6.
        out[x] = static_cast<std::uint8_t>(four[(b >> (2 * (3 - x % 4))) & 3]);
      }
    }
  }
}

// --- MCGA ---------------------------------------------------------------------------

void LoadDefaultDac(vga::Dac& dac) {
  // The DAC holds 6 bits a colour, so AAh becomes 42 and FFh becomes 63.
  for (int i = 0; i < 16; ++i) {
    const Rgb c = Cga::Colour(i);
    dac.Set(i, c.r >> 2, c.g >> 2, c.b >> 2);
  }
  for (int i = 0; i < 16; ++i) {
    const auto g = static_cast<std::uint8_t>(i * 63 / 15);
    dac.Set(16 + i, g, g, g);
  }
  // A 6 x 6 x 6 cube of colours, and a second grey ramp for the rest.
  for (int i = 0; i < 216; ++i) {
    // Evaluated left to right: the cube digit (0 to 5) is taken first, then scaled, giving 0, 12,
    // 25, 37, 50, 63. The cube fills entries 32 to 247.
    const auto r = static_cast<std::uint8_t>(i / 36 * 63 / 5);
    const auto g = static_cast<std::uint8_t>(i / 6 % 6 * 63 / 5);
    const auto b = static_cast<std::uint8_t>(i % 6 * 63 / 5);
    dac.Set(32 + i, r, g, b);
  }
  for (int i = 248; i < 256; ++i) {
    const auto g = static_cast<std::uint8_t>((i - 248) * 63 / 7);
    dac.Set(i, g, g, g);
  }
}

Mcga::Mcga(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock)
    : Cga(config, memory, ports, clock, 0x10000) {
  // 64 KB at A000h; B800h shows its first 32 KB.
  memory_.MapDirect(0xA0000, 0xAFFFF, vram_.data(), vram_.size(), &changes_);
  memory_.MapDirect(0xB8000, 0xBFFFF, vram_.data(), 0x8000, &changes_);
  ports_.Claim(0x3C6, 0x3C9, this);
  LoadDefaultDac(dac_);
}

const ModeInfo* Mcga::FindMode(std::uint8_t number) const { return pc::FindMode(modes::Mcga(), number); }

// The 640x480 mode has its own timing; the others run at 400 lines, which matches 25 text rows of
// 16 lines.
RasterTiming Mcga::raster() const {
  return mcga_mode_ & 0x02 ? RasterTiming::Hz60(525, 480) : RasterTiming::Hz70(400);
}

// Compares whole port numbers, because Cga::In looks only at the low four bits and would take 3C8h
// for 3D8h.
std::uint8_t Mcga::In(std::uint16_t port) {
  switch (port) {
    case 0x3C6: return dac_.pel_mask;
    case 0x3C7: return dac_.state();
    case 0x3C8: return dac_.write_index;
    case 0x3C9: return dac_.ReadData();
    case 0x3D5:
    case 0x3D1:
    case 0x3D3:
    case 0x3D7:
      if (crtc_.index == 0x10) return mcga_mode_;
      return Cga::In(port);
    default: return Cga::In(port);
  }
}

// Cases that break count a change at the end; those passed to Cga::Out return, since it does its
// own counting.
void Mcga::Out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C6: dac_.pel_mask = value; break;
    case 0x3C7: dac_.SetReadIndex(value); break;
    case 0x3C8: dac_.SetWriteIndex(value); break;
    case 0x3C9: dac_.WriteData(value); break;
    case 0x3D5:
    case 0x3D1:
    case 0x3D3:
    case 0x3D7:
      if (crtc_.index == 0x10) {
        mcga_mode_ = value & 0x03;
        break;
      }
      Cga::Out(port, value);
      return;
    default:
      Cga::Out(port, value);
      return;
  }
  Changed();
}

// The CGA setup comes first and is then partly overwritten, so the order matters.
void Mcga::ProgramMode(const ModeInfo& m) {
  Cga::ProgramMode(m);
  if (m.text()) crtc_.reg[Crtc6845::kMaxScanLine] = 0x0F;  // 16-line characters
  mcga_mode_ = m.number == 0x13 ? 0x01 : m.number == 0x11 ? 0x02 : 0x00;
  if (m.number == 0x11 || m.number == 0x13) mode_control_ = 0x1A;  // graphics, video on
  LoadDefaultDac(dac_);
  // Has to follow the DAC load, which puts blue in entry 1.
  if (m.number == 0x11) dac_.Set(1, 63, 63, 63);  // the foreground of the two-colour mode
}

void Mcga::ClearMemory(const ModeInfo& m) {
  if (m.text()) {
    Cga::ClearMemory(m);
  } else {
    // The A000h modes reach beyond 16 KB (320 x 200 is 64,000 bytes), so all 64 KB are cleared.
    std::fill(vram_.begin(), vram_.end(), 0);
  }
}

void Mcga::FillPalette(Frame& f) const {
  for (int i = 0; i < 256; ++i)
    f.palette[static_cast<std::size_t>(i)] = {vga::Expand6(dac_.rgb[i * 3u]), vga::Expand6(dac_.rgb[i * 3u + 1]),
                                              vga::Expand6(dac_.rgb[i * 3u + 2])};
}

void Mcga::Render(Frame& f, RenderDetail detail) const {
  FillPalette(f);
  if (!(mcga_mode_ & 0x03)) {
    RenderCga(f, detail);
    // The pixel mask acts on the index before the DAC lookup. In a cells-only text frame there are
    // no pixels and the loop does nothing.
    for (std::uint8_t& p : f.pixels) p &= dac_.pel_mask;
    return;
  }
  f.mode = memory_.Read8(bda::kVideoMode);
  f.generation = generation();
  f.text = false;
  f.cells.clear();
  f.cursor_visible = false;
  // Bit 0 wins when both mode bits are set.
  const bool colour256 = mcga_mode_ & 0x01;
  f.width = colour256 ? 320 : 640;
  f.height = colour256 ? 200 : 480;
  f.columns = f.width / 8;
  f.rows = colour256 ? 25 : 30;
  f.pixels.resize(static_cast<std::size_t>(f.width) * f.height);
  const std::size_t start = crtc_.start_address() * 2u;
  for (int y = 0; y < f.height; ++y) {
    std::uint8_t* out = &f.pixels[static_cast<std::size_t>(y) * f.width];
    for (int x = 0; x < f.width; ++x) {
      if (colour256) {
        // Linear memory, 320 bytes a line without banks; the offset wraps at 64 KB when the start
        // address is not 0.
        out[x] = vram_[(start + static_cast<std::size_t>(y) * 320 + x) & 0xFFFF] & dac_.pel_mask;
      } else {
        const std::uint8_t b = vram_[(start + static_cast<std::size_t>(y) * 80 + x / 8) & 0xFFFF];
        out[x] = static_cast<std::uint8_t>(((b >> (7 - x % 8)) & 1) & dac_.pel_mask);
      }
    }
  }
}

bool Mcga::PaletteService(Registers& r) {
  if (!DacBios(dac_, memory_, r)) return false;
  // Counted for any service DacBios accepts, reads included.
  Changed();
  return true;
}

}  // namespace pc
