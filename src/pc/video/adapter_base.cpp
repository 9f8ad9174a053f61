/*
 * Carries out the int 10h video services and mode changes that the display adapters have in
 * common. State lives in three places that must agree: mode_, the BIOS data area in emulated
 * memory, and the CRT controller registers. VideoBios decodes a call and passes it to SetMode or
 * the cursor and page code, which records the request in the BIOS data area and then programs the
 * controller from it. PowerOn takes the same path for the first mode, so it has to run before text
 * or cursor calls mean anything.
 */
#include "pc/video/adapter_base.h"

#include <stdexcept>

namespace pc {

AdapterBase::AdapterBase(const VideoConfig& config, Memory& memory, PortBus& ports, const Clock& clock)
    : config_(config), memory_(memory), ports_(ports), clock_(clock) {}

const Font& AdapterBase::TextFont(FontKind kind) const {
  if (!fonts_) throw std::logic_error("text drawn as pixels on a display adapter made without fonts");
  return fonts_->Get(kind);
}

// The vector carries a bare pointer to the adapter as its context, so the adapter must outlive
// every call made through it.
FarProc VideoBiosVector(VideoAdapter& adapter) {
  return {[](void* context, Registers& regs) { static_cast<VideoAdapter*>(context)->VideoBios(regs); },
          &adapter};
}

void AdapterBase::PowerOn() {
  memory_.Write8(bda::kActivePage, 0);
  if (ega_class()) {
    // Cursor emulation on, 256 KB (or what the card says), no display
    // switch information beyond the type of display.
    memory_.Write8(bda::kEgaInfo, IsMonochrome(config_.card) ? 0x62 : 0x60);
    memory_.Write8(bda::kEgaSwitches, IsMonochrome(config_.card) ? 0x0B : 0x09);
    memory_.Write8(bda::kVgaFlags, 0x11);
  }
  // The EGA information byte has to be in place by now: EnterMode preserves its low seven bits,
  // and ProgramCursorShape tests bit 0 to decide on cursor emulation.
  SetMode(initial_mode(), false);
}

std::uint8_t AdapterBase::CgaModeControl(std::uint8_t mode) {
  static constexpr std::uint8_t kValues[8] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};
  return mode < 8 ? kValues[mode] : 0x29;
}

// An unknown number returns false before EnterMode, leaving the current mode and the BIOS data
// area as they were.
bool AdapterBase::SetMode(std::uint8_t number, bool keep_memory) {
  const ModeInfo* m = FindMode(number);
  if (!m) return false;
  EnterMode(*m, keep_memory);
  return true;
}

void AdapterBase::EnterMode(const ModeInfo& info, bool keep_memory) {
  // Set first, because the cursor routines called below take the cell height and column count from
  // mode_.
  mode_ = info;
  const ModeInfo* m = &mode_;
  ProgramMode(*m);
  if (!keep_memory) ClearMemory(*m);

  memory_.Write8(bda::kVideoMode, m->number);
  memory_.Write16(bda::kColumns, m->columns);
  memory_.Write16(bda::kPageSize, m->page_size);
  memory_.Write16(bda::kPageStart, 0);
  for (int page = 0; page < 8; ++page) memory_.Write16(bda::kCursorPos + 2 * page, 0);
  memory_.Write8(bda::kActivePage, 0);
  memory_.Write16(bda::kCrtcBase, m->mono ? 0x3B4 : 0x3D4);
  memory_.Write8(bda::kModeControl, CgaModeControl(m->number));
  memory_.Write8(bda::kCgaPalette, m->number == 6 ? 0x3F : 0x30);
  if (ega_class()) {
    memory_.Write8(bda::kRowsMinusOne, static_cast<std::uint8_t>(m->rows - 1));
    memory_.Write16(bda::kCharHeight, m->cell_height);
    const std::uint8_t info = memory_.Read8(bda::kEgaInfo);
    // Bit 7 remembers that memory was kept; function 0Fh later reports it in bit 7 of the mode
    // number.
    memory_.Write8(bda::kEgaInfo, static_cast<std::uint8_t>((info & 0x7F) | (keep_memory ? 0x80 : 0)));
  }
  if (m->text())
    ProgramCursorShape(m->mono ? 0x0B : 0x06, m->mono ? 0x0C : 0x07);
  else
    memory_.Write16(bda::kCursorShape, 0x0607);
  ProgramCursorPosition(0);
  Changed();
}

void ScaleCursor(int cell_height, std::uint8_t& start, std::uint8_t& end) {
  if (cell_height <= 8 || (start & 0x60) || start > end || end > 7) return;
  const int h = cell_height;
  const int e = end >= 7 ? h - 2 : end * h / 8;
  const int s = start >= 6 ? e - (end - start) : start * h / 8;
  start = static_cast<std::uint8_t>(s);
  end = static_cast<std::uint8_t>(e);
}

void AdapterBase::ProgramCursorShape(std::uint8_t start, std::uint8_t end) {
  // Stored before scaling, so function 03h returns the shape the program asked for, not the one in
  // the controller.
  memory_.Write16(bda::kCursorShape, static_cast<std::uint16_t>((start << 8) | end));
  const bool emulate = ega_class() && mode_.text() && !(memory_.Read8(bda::kEgaInfo) & 0x01);
  if (emulate) ScaleCursor(mode_.cell_height, start, end);
  WriteCrtc(0x0A, start);
  WriteCrtc(0x0B, end);
}

void AdapterBase::ProgramCursorPosition(int page) {
  // The position of a hidden page stays in the BIOS data area until function 05h shows that page.
  if (page != active_page()) return;
  const std::uint16_t pos = memory_.Read16(bda::kCursorPos + 2 * page);
  const int row = pos >> 8;
  const int column = pos & 0xFF;
  // Counted in two-byte cells, hence the halved page start. Page start 1000h, row 2, column 5 at
  // 80 columns gives 2048 + 160 + 5 = 2213, or 08A5h.
  const int offset = memory_.Read16(bda::kPageStart) / 2 + row * mode_.columns + column;
  if (crtc_registers_) {
    crtc_registers_[0x0E] = static_cast<std::uint8_t>(offset >> 8);
    crtc_registers_[0x0F] = static_cast<std::uint8_t>(offset);
    changes_ += 2;  // as two register writes
    return;
  }
  WriteCrtc(0x0E, static_cast<std::uint8_t>(offset >> 8));
  WriteCrtc(0x0F, static_cast<std::uint8_t>(offset));
}

namespace {
std::uint8_t High(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t Low(std::uint16_t v) { return static_cast<std::uint8_t>(v); }
void SetHigh(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0x00FF) | (v << 8)); }
void SetLow(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0xFF00) | v); }
}  // namespace

void AdapterBase::VideoBios(Registers& r) {
  // Placing the cursor comes after every write a screen kit makes, and no
  // chipset extends it: it goes first.
  if (High(r.ax) == 0x02) {
    const int page = High(r.bx) & 7;
    memory_.Write16(bda::kCursorPos + 2 * page, r.dx);
    ProgramCursorPosition(page);
    return;
  }
  // A true result ends the call, so an adapter can replace any service below this point.
  if (ExtendedCall(r)) return;
  switch (High(r.ax)) {
    case 0x00:
      // Bit 7 of AL asks to keep video memory: 83h sets mode 3 without clearing it.
      SetMode(Low(r.ax) & 0x7F, Low(r.ax) & 0x80);
      return;
    case 0x01:
      ProgramCursorShape(High(r.cx), Low(r.cx));
      return;
    case 0x03:
      r.dx = memory_.Read16(bda::kCursorPos + 2 * (High(r.bx) & 7));
      r.cx = memory_.Read16(bda::kCursorShape);
      return;
    case 0x05: {
      const int page = Low(r.ax);
      if (!mode_.text() || page >= 8 || page * mode_.page_size >= 0x8000) return;
      // The active page and its start must be written before ProgramCursorPosition, which ignores
      // other pages and adds the start to the offset.
      memory_.Write8(bda::kActivePage, static_cast<std::uint8_t>(page));
      const std::uint16_t start = static_cast<std::uint16_t>(page * mode_.page_size);
      memory_.Write16(bda::kPageStart, start);
      WriteCrtc(0x0C, High(start / 2));
      WriteCrtc(0x0D, Low(start / 2));
      ProgramCursorPosition(page);
      return;
    }
    case 0x0F: {
      std::uint8_t mode = memory_.Read8(bda::kVideoMode);
      if (ega_class()) mode |= memory_.Read8(bda::kEgaInfo) & 0x80;
      r.ax = static_cast<std::uint16_t>((memory_.Read8(bda::kColumns) << 8) | mode);
      SetHigh(r.bx, active_page());
      return;
    }
    case 0x10:
      PaletteService(r);
      return;
    case 0x12:
      if (Low(r.bx) == 0x10) EgaInformation(r);
      return;
    case 0x1A:
      if (Low(r.ax) == 0x00) {
        std::uint8_t code = 0;
        // Without a display code the registers stay untouched; a caller recognises the service by
        // 1Ah coming back in AL.
        if (!DisplayCode(code)) return;
        SetLow(r.ax, 0x1A);
        r.bx = code;
      }
      return;
    default:
      return;
  }
}

}  // namespace pc
