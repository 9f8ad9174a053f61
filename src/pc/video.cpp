/*
 * Emulates an 80-column text adapter whose state is kept twice: as BIOS data area fields in
 * emulated memory and as CRT controller registers in crtc_. The BIOS-style setters update the
 * memory fields, then hand the matching register values to WriteCrtc, where register writes from
 * the ports also arrive. View combines both, taking size and mode from memory but start address
 * and cursor from the registers, so a cursor moved through the ports alone still shows. The
 * constructor runs SetMode, which fills both.
 */
#include "pc/video.h"

namespace pc {

namespace {
// A 70 Hz text frame of 449 lines (colour) or a 50 Hz frame (monochrome).
constexpr Nanos kColourFrame = kSecond / 70;
constexpr Nanos kMonoFrame = kSecond / 50;
constexpr int kFrameLines = 449;
}  // namespace

VideoCard::VideoCard(Kind kind, Memory& memory, PortBus& ports, const Clock& clock)
    : kind_(kind), mem_(memory), ports_(ports), clock_(clock) {
  const std::uint16_t base = kind_ == Kind::kMono ? 0x3B0 : 0x3D0;
  ports_.Claim(base + 4, base + 0x0A, this);
  SetMode(kind_ == Kind::kMono ? 7 : 3);
}

VideoCard::~VideoCard() { ports_.Release(this); }

std::uint8_t VideoCard::In(std::uint16_t port) {
  const int reg = port & 0x0F;
  if (reg == 0x05) return crtc_index_ < crtc_.size() ? crtc_[crtc_index_] : 0xFF;
  if (reg == 0x04) return crtc_index_;
  if (reg == 0x0A) {
    // Input status: bit 0 while the beam is outside the visible area of a
    // line (or in vertical retrace), bit 3 during vertical retrace.
    const Nanos frame = kind_ == Kind::kMono ? kMonoFrame : kColourFrame;
    const Nanos t = clock_.Now() % frame;
    const Nanos line = frame / kFrameLines;
    const bool vertical = t >= frame - 2 * line;
    const bool horizontal = (t % line) >= line * 4 / 5;
    std::uint8_t status = 0;
    if (vertical || horizontal) status |= 0x01;
    if (vertical) status |= 0x08;
    return status;
  }
  return 0xFF;
}

void VideoCard::Out(std::uint16_t port, std::uint8_t value) {
  const int reg = port & 0x0F;
  if (reg == 0x04) {
    crtc_index_ = value;
  } else if (reg == 0x05) {
    WriteCrtc(crtc_index_, value);
  } else if (reg == 0x08) {
    mode_control_ = value;
    mem_.Write8(bda::kModeControl, value);
    ++generation_;
  }
}

void VideoCard::WriteCrtc(std::uint8_t index, std::uint8_t value) {
  // The index port accepts any byte, but only 0 to 18h have storage; a write beyond that is
  // dropped and not counted as a change.
  if (index >= crtc_.size()) return;
  crtc_[index] = value;
  ++generation_;
}

void VideoCard::SetMode(std::uint8_t mode) {
  const bool mono = kind_ == Kind::kMono;
  // This adapter shows 80-column text; other modes fall back to its own.
  if (mono)
    mode = 7;
  else if (mode != 2 && mode != 3)
    mode = 3;
  const std::uint32_t base = Linear(text_segment(), 0);
  // Fills 32 KB with spaces (20h) in attribute 07h, so all eight pages start blank, not just the
  // first.
  for (std::uint32_t i = 0; i < 0x4000; ++i) mem_.Write16(base + 2 * i, 0x0720);
  mem_.Write8(bda::kVideoMode, mode);
  mem_.Write16(bda::kColumns, 80);
  mem_.Write16(bda::kPageSize, 4096);
  mem_.Write16(bda::kPageStart, 0);
  for (int page = 0; page < 8; ++page) mem_.Write16(bda::kCursorPos + 2 * page, 0);
  mem_.Write8(bda::kActivePage, 0);
  mem_.Write16(bda::kCrtcBase, crtc_port());
  mem_.Write8(bda::kRowsMinusOne, 24);
  mem_.Write16(bda::kCharHeight, mono ? 14 : 16);
  mode_control_ = mono ? 0x29 : 0x29;
  mem_.Write8(bda::kModeControl, mode_control_);
  // Cleared before the cursor calls below, which write into it. SetCursorPosition also reads the
  // column count and page start stored above, so those must come first.
  crtc_.fill(0);
  crtc_[0x09] = mono ? 13 : 15;  // maximum scan line
  if (mono)
    SetCursorShape(0x0B, 0x0C);
  else
    SetCursorShape(0x06, 0x07);
  SetCursorPosition(0, 0);
  ++generation_;
}

std::uint8_t VideoCard::mode() const { return mem_.Read8(bda::kVideoMode); }

int VideoCard::columns() const { return mem_.Read16(bda::kColumns); }

int VideoCard::rows() const { return mem_.Read8(bda::kRowsMinusOne) + 1; }

void VideoCard::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  mem_.Write16(bda::kCursorShape, static_cast<std::uint16_t>((start << 8) | end));
  WriteCrtc(crtc::kCursorStart, start);
  WriteCrtc(crtc::kCursorEnd, end);
}

void VideoCard::GetCursorShape(std::uint8_t& start, std::uint8_t& end) const {
  const std::uint16_t shape = mem_.Read16(bda::kCursorShape);
  start = static_cast<std::uint8_t>(shape >> 8);
  end = static_cast<std::uint8_t>(shape);
}

void VideoCard::SetCursorPosition(int row, int column) {
  mem_.Write16(bda::kCursorPos, static_cast<std::uint16_t>((row << 8) | (column & 0xFF)));
  // The page start is in bytes, two per cell, hence the halving. Row 2, column 5 on a page
  // starting at 0 gives 2 * 80 + 5 = 165.
  const int offset = mem_.Read16(bda::kPageStart) / 2 + row * columns() + column;
  WriteCrtc(crtc::kCursorHigh, static_cast<std::uint8_t>(offset >> 8));
  WriteCrtc(crtc::kCursorLow, static_cast<std::uint8_t>(offset));
}

void VideoCard::GetCursorPosition(int& row, int& column) const {
  const std::uint16_t pos = mem_.Read16(bda::kCursorPos);
  row = pos >> 8;
  column = pos & 0xFF;
}

TextView VideoCard::View() const {
  TextView v;
  v.columns = columns();
  v.rows = rows();
  const std::uint16_t start = static_cast<std::uint16_t>((crtc_[crtc::kStartHigh] << 8) |
                                                         crtc_[crtc::kStartLow]);
  v.cells = mem_.Ptr(Linear(text_segment(), static_cast<std::uint16_t>(start * 2)));
  v.mono = kind_ == Kind::kMono;
  v.blink_enabled = mode_control_ & 0x20;
  v.mode = mode();
  v.char_height = (crtc_[0x09] & 0x1F) + 1;
  v.cursor_start = crtc_[crtc::kCursorStart] & 0x1F;
  v.cursor_end = crtc_[crtc::kCursorEnd] & 0x1F;
  v.cursor_visible = !(crtc_[crtc::kCursorStart] & crtc::kCursorOff) &&
                     v.cursor_start <= v.cursor_end;
  // Both addresses count cells. Start 2048 and cursor 2213 leave 165, which is row 2, column 5;
  // start 0 with cursor 2048 gives row 25, past the last of 25 rows, and the cursor is hidden.
  const int offset = ((crtc_[crtc::kCursorHigh] << 8) | crtc_[crtc::kCursorLow]) - start;
  v.cursor_row = v.columns ? offset / v.columns : 0;
  v.cursor_column = v.columns ? offset % v.columns : 0;
  if (v.cursor_row < 0 || v.cursor_row >= v.rows) v.cursor_visible = false;
  return v;
}

}  // namespace pc
