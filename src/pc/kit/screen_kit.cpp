/*
 * Runs a PC text screen through video memory, the BIOS data area and int 10h. The cell routines
 * take screen coordinates and leave the cursor alone; the console writes at cursor_row_ and
 * cursor_column_, which are screen coordinates too, and wraps and scrolls inside window_. Single
 * characters gather in run_ and go out through FlushRun, which Video() calls before it hands out
 * memory, so later accesses see them. The BIOS cursor may lag behind the kit's until SyncCursor or
 * the machine's put-off work moves it. Addresses come from the mode, size and page start cached by
 * ReinitScreen, which has to run again when the display changes.
 */
#include "pc/kit/screen_kit.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace pc {

namespace {
// int 10h with the registers given; what the BIOS leaves comes back.
Registers VideoBios(Machine& m, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                    std::uint16_t dx = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  m.Interrupt(0x10, r);
  return r;
}
}  // namespace

ScreenKit::ScreenKit(Machine& machine) : machine_(machine) {
  // The callback carries a bare `this`, so the destructor has to withdraw it.
  machine_.RegisterPutOff(&ScreenKit::FinishCursor, this);
  ReinitScreen();
  // Taken once; later ReinitScreen calls change mode_ and leave this value alone.
  startup_mode_ = mode_;
}

ScreenKit::~ScreenKit() {
  // Waiting cells and the cursor go out before the callback is withdrawn, or the last characters
  // written would be lost.
  FinishCursor(this);
  machine_.UnregisterPutOff(this);
}

void ScreenKit::FinishCursor(void* self) {
  auto& kit = *static_cast<ScreenKit*>(self);
  // Run and cursor are settled separately: Video() may have written the run while the cursor is
  // still behind, and after a CR the cursor is in step while cells may still wait.
  kit.FlushRun();
  if (kit.cursor_behind_) kit.SyncCursor();
}

void ScreenKit::FlushRun() const {
  if (run_cells_ == 0) return;
  const std::size_t n = static_cast<std::size_t>(run_cells_) * 2;
  // Cleared before the copy, so that a FlushRun entered again during it finds nothing left to
  // write.
  run_cells_ = 0;
  machine_.memory().CopyIn(run_at_, run_, n);
}

Memory& ScreenKit::Video() const {
  FlushRun();
  return machine_.memory();
}

void ScreenKit::ReinitScreen() {
  FlushRun();
  const Memory& mem = machine_.memory();
  mode_ = mem.Read8(bda::kVideoMode);
  // At least 1: a zero would give the std::clamp of the column below an upper bound under its
  // lower one, which is undefined.
  columns_ = std::max<int>(mem.Read16(bda::kColumns), 1);
  // Only EGA-class BIOSes keep the row count; the older cards have 25.
  const int rows = mem.Read8(bda::kRowsMinusOne);
  // The BIOS stores the last row's number, so 49 means 50 rows.
  rows_ = rows ? rows + 1 : 25;
  segment_ = mode_ == 7 ? 0xB000 : 0xB800;
  page_start_ = mem.Read16(bda::kPageStart);
  // The window becomes the whole screen again; one set earlier is forgotten.
  window_ = {1, 1, columns_, rows_};
  const Registers r = VideoBios(machine_, 0x0300);
  // The BIOS counts from zero, row in DH and column in DL: DX = 0A05h becomes row 11, column 6.
  cursor_row_ = std::clamp((r.dx >> 8) + 1, 1, rows_);
  cursor_column_ = std::clamp((r.dx & 0xFF) + 1, 1, columns_);
}

std::uint8_t ScreenKit::startup_mode() const { return startup_mode_; }

bool ScreenKit::mono() const { return mode_ == 7; }

std::uint32_t ScreenKit::Cell(int row, int column) const {
  // Two bytes a cell, character first, then attribute. On 80 columns with page start 0, row 2,
  // column 3 is (80 + 2) * 2 = 164. The cast makes the offset wrap within the 64K segment. Nothing
  // is range-checked here; that is up to the callers.
  return Linear(segment_, static_cast<std::uint16_t>(page_start_ + ((row - 1) * columns_ + (column - 1)) * 2));
}

// --- Hercules graphics ---------------------------------------------------------------

namespace {
// 6845 timings of the Hercules card's graphics page (720 x 348) and of its
// text mode.
constexpr std::uint8_t kHerculesGraphics[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
constexpr std::uint8_t kHerculesText[12] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                            0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

void ProgramHercules(Machine& m, const std::uint8_t (&crtc)[12]) {
  // One word write sets index and data together: the low byte goes to 3B4h as the register number,
  // the high byte to 3B5h as its value. Entry 1 of the text table goes out as 5001h.
  for (int i = 0; i < 12; ++i) m.Out16(0x3B4, static_cast<std::uint16_t>((crtc[i] << 8) | i));
}
}  // namespace

void ScreenKit::HerculesGraphics() {
  // This comes first because the card ignores the graphics bit of 3B8h until 3BFh allows it.
  machine_.Out8(0x3BF, 0x01);  // graphics allowed, page 1 left unmapped
  machine_.Out8(0x3B8, 0x02);  // graphics, the screen off while the timing changes
  ProgramHercules(machine_, kHerculesGraphics);
  machine_.Out8(0x3B8, 0x0A);  // graphics page 0, the screen on
}

void ScreenKit::HerculesText() {
  // Text mode with the screen bit (08h) off until the timings are in place; the last step forbids
  // graphics again.
  machine_.Out8(0x3B8, 0x20);
  ProgramHercules(machine_, kHerculesText);
  machine_.Out8(0x3B8, 0x28);  // text, the screen on, blinking
  machine_.Out8(0x3BF, 0x00);
}

// --- Direct cell access --------------------------------------------------------------
// Writes run on through memory like the adapter's own: past the end of a
// row into the next, never past the end of the screen.

namespace {
int CellsLeft(int row, int column, int columns, int rows) {
  if (row < 1 || row > rows || column < 1 || column > columns) return 0;
  // The full rows below plus the rest of this one: from row 24, column 71 of an 80 x 25 screen, 80
  // + 10 = 90 cells.
  return (rows - row) * columns + (columns - column + 1);
}
}  // namespace

void ScreenKit::WriteAt(std::string_view text, int row, int column, std::uint8_t attr) {
  const int n = std::min<int>(static_cast<int>(text.size()), CellsLeft(row, column, columns_, rows_));
  if (n <= 0) return;
  std::uint8_t cells[2 * 256];
  std::uint32_t at = Cell(row, column);
  for (int done = 0; done < n;) {
    // A text of 300 characters goes out as 256 cells and then 44, so the stack buffer stays at 512
    // bytes.
    const int chunk = std::min(n - done, 256);
    for (int i = 0; i < chunk; ++i) {
      cells[2 * i] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(done + i)]);
      cells[2 * i + 1] = attr;
    }
    Video().CopyIn(at, cells, static_cast<std::size_t>(chunk) * 2);
    at += static_cast<std::uint32_t>(chunk) * 2;
    done += chunk;
  }
}

void ScreenKit::WriteVertAt(std::string_view text, int row, int column, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int r = row + static_cast<int>(i);
    // The first position off the screen ends the text: a start above row 1 draws nothing, even if
    // later characters would reach the screen.
    if (r < 1 || r > rows_ || column < 1 || column > columns_) break;
    const std::uint8_t cell[2] = {static_cast<std::uint8_t>(text[i]), attr};
    Video().CopyIn(Cell(r, column), cell, 2);
  }
}

std::string ScreenKit::ReadAt(int row, int column, int count) const {
  // The result is shorter than `count` when the screen ends first, and empty for a start off the
  // screen or a count of zero or less.
  const int n = std::min(count, CellsLeft(row, column, columns_, rows_));
  std::string s;
  if (n <= 0) return s;
  s.resize(static_cast<std::size_t>(n));
  // The cells in blocks, characters and attributes: one access a block
  // rather than one a character.
  std::uint8_t cells[2 * 256];
  std::uint32_t at = Cell(row, column);
  for (int done = 0; done < n;) {
    const int chunk = std::min(n - done, 256);
    Video().CopyOut(at, cells, static_cast<std::size_t>(chunk) * 2);
    for (int i = 0; i < chunk; ++i) s[static_cast<std::size_t>(done + i)] = static_cast<char>(cells[2 * i]);
    at += static_cast<std::uint32_t>(chunk) * 2;
    done += chunk;
  }
  return s;
}

std::uint8_t ScreenKit::AttrAt(int row, int column) const {
  // Off the screen the result is 0, which is also a valid attribute, so callers can't tell the two
  // apart.
  if (CellsLeft(row, column, columns_, rows_) == 0) return 0;
  return Video().Read8(Cell(row, column) + 1);
}

void ScreenKit::PaintAt(int row, int column, int count, std::uint8_t attr) {
  const int n = std::min(count, CellsLeft(row, column, columns_, rows_));
  const std::uint32_t at = n > 0 ? Cell(row, column) : 0;
  // Attribute bytes alone are written, at offsets 1, 3, 5 and so on, so the characters stay.
  for (int i = 0; i < n; ++i) Video().Write8(at + 2u * static_cast<std::uint32_t>(i) + 1, attr);
}

void ScreenKit::FillCells(int row, int column, int count, std::uint8_t ch, std::uint8_t attr) {
  std::uint8_t cells[2 * 256];
  // The pattern is built once and reused for each chunk. Unlike WriteAt this does not cut `count`
  // at the screen's end, so callers must pass a range that fits.
  for (int i = 0; i < std::min(count, 256); ++i) {
    cells[2 * i] = ch;
    cells[2 * i + 1] = attr;
  }
  std::uint32_t at = Cell(row, column);
  for (int done = 0; done < count;) {
    const int chunk = std::min(count - done, 256);
    Video().CopyIn(at, cells, static_cast<std::size_t>(chunk) * 2);
    at += static_cast<std::uint32_t>(chunk) * 2;
    done += chunk;
  }
}

void ScreenKit::SaveRect(const Rect& r, std::uint8_t* buffer) const {
  // Rows are packed without gaps, so the buffer must hold RectBytes(r), 4000 bytes for 80 x 25.
  // The rectangle is not clipped and must lie on the screen.
  const std::size_t width = static_cast<std::size_t>(r.width()) * 2;
  for (int y = r.y1; y <= r.y2; ++y) {
    Video().CopyOut(Cell(y, r.x1), buffer, width);
    buffer += width;
  }
}

bool ScreenKit::SaveRect(const Rect& r, HeapBlock& buffer) const {
  // A block that is already there is reused, never enlarged: one too small for `r` gives false and
  // stays with the caller as it was.
  if (!buffer) buffer = HeapBlock(machine_.heap(), RectBytes(r));
  if (!buffer || buffer.size() < RectBytes(r)) return false;
  SaveRect(r, buffer.as<std::uint8_t>());
  return true;
}

void ScreenKit::RestoreRect(const Rect& r, const std::uint8_t* buffer) {
  // The buffer is read at r's width, so `r` must have the size that was saved; the same size at
  // another place moves the picture.
  const std::size_t width = static_cast<std::size_t>(r.width()) * 2;
  for (int y = r.y1; y <= r.y2; ++y) {
    Video().CopyIn(Cell(y, r.x1), buffer, width);
    buffer += width;
  }
}

// --- Window and console -----------------------------------------------------------------

void ScreenKit::SetWindow(int x1, int y1, int x2, int y2) {
  // Checked before anything changes, so a refused window leaves the old one and the cursor alone.
  if (x1 < 1 || y1 < 1 || x2 > columns_ || y2 > rows_ || x1 > x2 || y1 > y2) return;
  window_ = {x1, y1, x2, y2};
  cursor_column_ = x1;
  cursor_row_ = y1;
  SyncCursor();
}

void ScreenKit::ClearWindow() {
  for (int y = window_.y1; y <= window_.y2; ++y) FillCells(y, window_.x1, window_.width(), ' ', text_attr_);
  cursor_column_ = window_.x1;
  cursor_row_ = window_.y1;
  SyncCursor();
}

void ScreenKit::ClearToEol() {
  // PlaceCursor and RestoreCursor can leave the cursor right of the window; then nothing is
  // blanked.
  if (cursor_column_ <= window_.x2) FillCells(cursor_row_, cursor_column_, window_.x2 - cursor_column_ + 1, ' ', text_attr_);
}

bool ScreenKit::MoveCursor(int column, int row) {
  // Column comes first here, row first in PlaceCursor. With the window's corner at column 10, row
  // 5, MoveCursor(1, 1) goes to that screen cell.
  if (column < 1 || row < 1 || column > window_.width() || row > window_.height()) return false;
  cursor_column_ = window_.x1 + column - 1;
  cursor_row_ = window_.y1 + row - 1;
  SyncCursor();
  return true;
}

void ScreenKit::SyncCursor() {
  // Cleared before the BIOS call, so that put-off work run during it would not set the cursor a
  // second time.
  cursor_behind_ = false;
  // Zero-based row in DH and column in DL, on page 0: row 5, column 10 gives DX = 0409h.
  VideoBios(machine_, 0x0200, 0,  0,
            static_cast<std::uint16_t>(((cursor_row_ - 1) << 8) | ((cursor_column_ - 1) & 0xFF)));
}

void ScreenKit::ScrollUp() {
  const std::size_t width = static_cast<std::size_t>(window_.width()) * 2;
  const int moved = window_.y2 - window_.y1;
  // The block move also needs the window to end inside the 64K segment: Cell wraps each row's
  // offset, but a block would run straight on past the end. For 80 x 25 it moves 24 * 160 = 3840
  // bytes.
  if (window_.width() == columns_ &&
      Cell(window_.y1, window_.x1) + width * static_cast<std::size_t>(moved + 1) <= Linear(segment_, 0) + 0x10000) {
    // A window as wide as the screen: its rows lie one after another, and
    // the move is one block (each access to video memory has its price).
    Video().Move(Cell(window_.y1, window_.x1), Cell(window_.y1 + 1, window_.x1),
                           width * static_cast<std::size_t>(moved));
  } else {
    // From the top down, because row y + 1 must be copied up before row y + 2 overwrites it.
    for (int y = window_.y1; y < window_.y2; ++y)
      Video().Move(Cell(y, window_.x1), Cell(y + 1, window_.x1), width);
  }
  FillCells(window_.y2, window_.x1, window_.width(), ' ', text_attr_);
}

namespace {
constexpr std::uint8_t kCr = 13, kLf = 10, kBs = 8, kBel = 7;
}

void ScreenKit::Write(std::string_view text) {
  for (char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case kCr:
        cursor_column_ = window_.x1;
        break;
      case kLf:
        // `>=` also covers a cursor placed below the window: the window scrolls and the cursor
        // keeps its row.
        if (cursor_row_ >= window_.y2)
          ScrollUp();
        else
          ++cursor_row_;
        break;
      case kBs:
        // Backspace moves without erasing and stops at the window's left edge.
        if (cursor_column_ > window_.x1) --cursor_column_;
        break;
      case kBel:
        // The loop leaves the BIOS cursor behind until its end, so it is brought up to date before
        // the bell sounds.
        SyncCursor();
        Bell();
        break;
      default: {
        const std::uint8_t cell[2] = {ch, text_attr_};
        Video().CopyIn(Cell(cursor_row_, cursor_column_), cell, 2);
        // The wrap comes right after the last column is drawn, not with the next character, so
        // filling the window's bottom right cell scrolls it at once.
        if (++cursor_column_ > window_.x2) {
          cursor_column_ = window_.x1;
          if (cursor_row_ >= window_.y2)
            ScrollUp();
          else
            ++cursor_row_;
        }
      }
    }
  }
  SyncCursor();
}

void ScreenKit::Write(std::uint8_t ch) {
  // A terminal writes character by character: a printable one that stays
  // on its row takes the short way.
  if (ch >= 0x20 && cursor_column_ < window_.x2) {
    // The cell joins the run of cells written on this row, which goes
    // into video memory in one move when anything else is done.
    const std::uint32_t at = Cell(cursor_row_, cursor_column_);
    // A run takes a cell only at the address right after its end: with 3 cells waiting, run_at_ +
    // 6. A cursor move or a full buffer starts a new one. A changed attribute does not, as each
    // cell carries its own.
    if (run_cells_ == 0 || at != run_at_ + 2u * static_cast<std::uint32_t>(run_cells_) || run_cells_ == kRunCells) {
      FlushRun();
      run_at_ = at;
    }
    run_[2 * run_cells_] = ch;
    run_[2 * run_cells_ + 1] = text_attr_;
    ++run_cells_;
    ++cursor_column_;
    cursor_behind_ = true;
    // Tells the machine that work is waiting, which FinishCursor then completes.
    machine_.PutOff();
    return;
  }
  const char c = static_cast<char>(ch);
  Write(std::string_view(&c, 1));
}

void ScreenKit::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void ScreenKit::Bell() {
  // About 800 Hz for a fifth of a second, as the BIOS beeps, sounding while
  // the program goes on.
  constexpr std::uint16_t kDivisor = 1491;
  // The PC timer's 1,193,182 Hz divided by 1491 gives about 800 Hz.
  machine_.Beep(kDivisor, 200);
}

// --- Cursor ---------------------------------------------------------------------------------

CursorState ScreenKit::SaveCursor() const {
  const Registers r = VideoBios(machine_, 0x0300);
  CursorState c;
  c.row = (r.dx >> 8) + 1;
  c.column = (r.dx & 0xFF) + 1;
  // CH holds the start line and CL the end line: CX = 0607h is 6 and 7.
  c.start = static_cast<std::uint8_t>(r.cx >> 8);
  c.end = static_cast<std::uint8_t>(r.cx);
  return c;
}

void ScreenKit::RestoreCursor(const CursorState& c) {
  // Clamped to the screen, not the window, so a position saved on a 50-row screen lands on the
  // last row of a 25-row one.
  cursor_row_ = std::clamp(c.row, 1, rows_);
  cursor_column_ = std::clamp(c.column, 1, columns_);
  SyncCursor();
  SetCursorShape(c.start, c.end);
}

void ScreenKit::PlaceCursor(int row, int column) {
  // The next Write starts here even outside the window; right of it, one character is drawn and
  // the cursor then wraps to the window's left edge.
  cursor_row_ = std::clamp(row, 1, rows_);
  cursor_column_ = std::clamp(column, 1, columns_);
  SyncCursor();
}

void ScreenKit::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  VideoBios(machine_, 0x0100, 0, static_cast<std::uint16_t>((start << 8) | end));
}

void ScreenKit::NormalCursor() {
  // Monochrome characters are 14 scan lines high, colour ones are counted as 8, so the underline
  // sits at different lines.
  if (mono())
    SetCursorShape(0x0B, 0x0C);
  else
    SetCursorShape(0x06, 0x07);
}

void ScreenKit::BlockCursor() { SetCursorShape(0x00, mono() ? 0x0D : 0x07); }

// Bit 5 of the start line turns the cursor off; its position still follows the output.
void ScreenKit::HiddenCursor() { SetCursorShape(0x20, 0x00); }

// --- Frames ------------------------------------------------------------------------------------

void ScreenKit::DrawFrame(const Rect& r, std::uint8_t frame_attr, std::uint8_t header_attr,
                          std::string_view title, const FrameChars& chars) {
  // `r` must be at least one column wide, since front() and back() need a non-empty string, and
  // must fit the screen, or WriteAt would carry a row on into the next.
  const int inner = r.width() - 2;
  std::string top(static_cast<std::size_t>(r.width()), static_cast<char>(chars.horizontal));
  top.front() = static_cast<char>(chars.top_left);
  top.back() = static_cast<char>(chars.top_right);
  std::string bottom(static_cast<std::size_t>(r.width()), static_cast<char>(chars.horizontal));
  bottom.front() = static_cast<char>(chars.bottom_left);
  bottom.back() = static_cast<char>(chars.bottom_right);
  WriteAt(top, r.y1, r.x1, frame_attr);
  const std::string side(1, static_cast<char>(chars.vertical));
  for (int y = r.y1 + 1; y < r.y2; ++y) {
    WriteAt(side, y, r.x1, frame_attr);
    WriteAt(side, y, r.x2, frame_attr);
  }
  WriteAt(bottom, r.y2, r.x1, frame_attr);
  if (!title.empty() && inner > 0) {
    const std::string_view t = title.substr(0, static_cast<std::size_t>(inner));
    // Written over the finished top row. In a frame 20 wide, a title of 7 starts (20 - 7) / 2 = 6
    // cells in, and the odd cell falls to its right.
    WriteAt(t, r.y1, r.x1 + (r.width() - static_cast<int>(t.size())) / 2, header_attr);
  }
}

// --- Keyboard and time -------------------------------------------------------------------------

bool ScreenKit::KeyWaiting() { return machine_.KeyWaiting(); }
std::uint16_t ScreenKit::ReadKeyCode() { return machine_.ReadKey(); }
void ScreenKit::UnreadKey(std::uint16_t code) { machine_.UnreadKey(code); }
void ScreenKit::Delay(std::uint32_t ms) { machine_.Delay(ms); }

// --- Text helpers ----------------------------------------------------------------------------------

std::string Center(std::string_view text, int width) {
  // Text as long as the width or longer comes back whole, never cut.
  if (static_cast<int>(text.size()) >= width) return std::string(text);
  const int left = (width - static_cast<int>(text.size())) / 2;
  std::string s(static_cast<std::size_t>(left), ' ');
  s += text;
  // The right side takes the odd blank: "abc" in 8 gets 2 before and 3 after.
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

std::string PadRight(std::string_view text, int width) {
  std::string s(text);
  // Compared as int, so a negative width leaves the text as it is instead of turning into a huge
  // size.
  if (static_cast<int>(s.size()) < width) s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

std::string PadLeft(std::string_view text, int width) {
  // This also guards the unsigned subtraction below, which would wrap around for a text longer
  // than the width.
  if (static_cast<int>(text.size()) >= width) return std::string(text);
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + std::string(text);
}

}  // namespace pc
