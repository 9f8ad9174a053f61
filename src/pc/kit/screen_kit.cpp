#include "pc/kit/screen_kit.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace pc {

ScreenKit::ScreenKit(Machine& machine) : machine_(machine) { ReinitScreen(); }

void ScreenKit::ReinitScreen() {
  VideoCard& video = machine_.video();
  columns_ = video.columns();
  rows_ = video.rows();
  const std::uint16_t page = machine_.memory().Read16(bda::kPageStart);
  text_ = machine_.memory().Ptr(Linear(video.text_segment(), page));
  window_ = {1, 1, columns_, rows_};
  int row, column;
  video.GetCursorPosition(row, column);
  cursor_row_ = std::clamp(row + 1, 1, rows_);
  cursor_column_ = std::clamp(column + 1, 1, columns_);
}

bool ScreenKit::mono() const { return machine_.video().kind() == VideoCard::Kind::kMono; }

std::uint8_t* ScreenKit::Cell(int row, int column) const {
  return text_ + (static_cast<std::ptrdiff_t>(row - 1) * columns_ + (column - 1)) * 2;
}

// --- Direct cell access --------------------------------------------------------------
// Writes run on through memory like the adapter's own: past the end of a
// row into the next, never past the end of the screen.

namespace {
int CellsLeft(int row, int column, int columns, int rows) {
  if (row < 1 || row > rows || column < 1 || column > columns) return 0;
  return (rows - row) * columns + (columns - column + 1);
}
}  // namespace

void ScreenKit::WriteAt(std::string_view text, int row, int column, std::uint8_t attr) {
  const int n = std::min<int>(static_cast<int>(text.size()), CellsLeft(row, column, columns_, rows_));
  std::uint8_t* p = n > 0 ? Cell(row, column) : nullptr;
  for (int i = 0; i < n; ++i) {
    p[2 * i] = static_cast<std::uint8_t>(text[i]);
    p[2 * i + 1] = attr;
  }
}

void ScreenKit::WriteVertAt(std::string_view text, int row, int column, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int r = row + static_cast<int>(i);
    if (r < 1 || r > rows_ || column < 1 || column > columns_) break;
    std::uint8_t* p = Cell(r, column);
    p[0] = static_cast<std::uint8_t>(text[i]);
    p[1] = attr;
  }
}

std::string ScreenKit::ReadAt(int row, int column, int count) const {
  const int n = std::min(count, CellsLeft(row, column, columns_, rows_));
  std::string s;
  if (n <= 0) return s;
  s.resize(static_cast<std::size_t>(n));
  const std::uint8_t* p = Cell(row, column);
  for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(p[2 * i]);
  return s;
}

std::uint8_t ScreenKit::AttrAt(int row, int column) const {
  if (CellsLeft(row, column, columns_, rows_) == 0) return 0;
  return Cell(row, column)[1];
}

void ScreenKit::PaintAt(int row, int column, int count, std::uint8_t attr) {
  const int n = std::min(count, CellsLeft(row, column, columns_, rows_));
  std::uint8_t* p = n > 0 ? Cell(row, column) : nullptr;
  for (int i = 0; i < n; ++i) p[2 * i + 1] = attr;
}

void ScreenKit::SaveRect(const Rect& r, std::uint8_t* buffer) const {
  for (int y = r.y1; y <= r.y2; ++y) {
    std::memcpy(buffer, Cell(y, r.x1), static_cast<std::size_t>(r.width()) * 2);
    buffer += r.width() * 2;
  }
}

bool ScreenKit::SaveRect(const Rect& r, HeapBlock& buffer) const {
  if (!buffer) buffer = HeapBlock(machine_.heap(), RectBytes(r));
  if (!buffer || buffer.size() < RectBytes(r)) return false;
  SaveRect(r, buffer.as<std::uint8_t>());
  return true;
}

void ScreenKit::RestoreRect(const Rect& r, const std::uint8_t* buffer) {
  for (int y = r.y1; y <= r.y2; ++y) {
    std::memcpy(Cell(y, r.x1), buffer, static_cast<std::size_t>(r.width()) * 2);
    buffer += r.width() * 2;
  }
}

// --- Window and console -----------------------------------------------------------------

void ScreenKit::SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > columns_ || y2 > rows_ || x1 > x2 || y1 > y2) return;
  window_ = {x1, y1, x2, y2};
  cursor_column_ = x1;
  cursor_row_ = y1;
  SyncCursor();
}

void ScreenKit::ClearWindow() {
  for (int y = window_.y1; y <= window_.y2; ++y) {
    std::uint8_t* p = Cell(y, window_.x1);
    for (int x = 0; x < window_.width(); ++x) {
      p[2 * x] = ' ';
      p[2 * x + 1] = text_attr_;
    }
  }
  cursor_column_ = window_.x1;
  cursor_row_ = window_.y1;
  SyncCursor();
}

void ScreenKit::ClearToEol() {
  std::uint8_t* p = Cell(cursor_row_, cursor_column_);
  for (int x = cursor_column_; x <= window_.x2; ++x, p += 2) {
    p[0] = ' ';
    p[1] = text_attr_;
  }
}

bool ScreenKit::MoveCursor(int column, int row) {
  if (column < 1 || row < 1 || column > window_.width() || row > window_.height()) return false;
  cursor_column_ = window_.x1 + column - 1;
  cursor_row_ = window_.y1 + row - 1;
  SyncCursor();
  return true;
}

void ScreenKit::SyncCursor() {
  machine_.video().SetCursorPosition(cursor_row_ - 1, cursor_column_ - 1);
}

void ScreenKit::ScrollUp() {
  const std::size_t width = static_cast<std::size_t>(window_.width()) * 2;
  for (int y = window_.y1; y < window_.y2; ++y) std::memcpy(Cell(y, window_.x1), Cell(y + 1, window_.x1), width);
  std::uint8_t* p = Cell(window_.y2, window_.x1);
  for (int x = 0; x < window_.width(); ++x) {
    p[2 * x] = ' ';
    p[2 * x + 1] = text_attr_;
  }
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
        if (cursor_row_ >= window_.y2)
          ScrollUp();
        else
          ++cursor_row_;
        break;
      case kBs:
        if (cursor_column_ > window_.x1) --cursor_column_;
        break;
      case kBel:
        SyncCursor();
        Bell();
        break;
      default: {
        std::uint8_t* p = Cell(cursor_row_, cursor_column_);
        p[0] = ch;
        p[1] = text_attr_;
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
  const char c = static_cast<char>(ch);
  Write(std::string_view(&c, 1));
}

void ScreenKit::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void ScreenKit::Bell() {
  // About 800 Hz for a fifth of a second, as the BIOS beeps.
  constexpr std::uint16_t kDivisor = 1491;
  machine_.Out8(0x43, 0xB6);
  machine_.Out8(0x42, kDivisor & 0xFF);
  machine_.Out8(0x42, kDivisor >> 8);
  machine_.Out8(0x61, machine_.In8(0x61) | 0x03);
  machine_.Delay(200);
  machine_.Out8(0x61, machine_.In8(0x61) & 0xFC);
}

// --- Cursor ---------------------------------------------------------------------------------

CursorState ScreenKit::SaveCursor() const {
  CursorState c;
  int row, column;
  machine_.video().GetCursorPosition(row, column);
  c.row = row + 1;
  c.column = column + 1;
  machine_.video().GetCursorShape(c.start, c.end);
  return c;
}

void ScreenKit::RestoreCursor(const CursorState& c) {
  cursor_row_ = std::clamp(c.row, 1, rows_);
  cursor_column_ = std::clamp(c.column, 1, columns_);
  SyncCursor();
  machine_.video().SetCursorShape(c.start, c.end);
}

void ScreenKit::PlaceCursor(int row, int column) {
  cursor_row_ = std::clamp(row, 1, rows_);
  cursor_column_ = std::clamp(column, 1, columns_);
  SyncCursor();
}

void ScreenKit::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  machine_.video().SetCursorShape(start, end);
}

void ScreenKit::NormalCursor() {
  if (mono())
    SetCursorShape(0x0B, 0x0C);
  else
    SetCursorShape(0x06, 0x07);
}

void ScreenKit::BlockCursor() { SetCursorShape(0x00, mono() ? 0x0D : 0x07); }

void ScreenKit::HiddenCursor() { SetCursorShape(0x20, 0x00); }

// --- Frames ------------------------------------------------------------------------------------

void ScreenKit::DrawFrame(const Rect& r, std::uint8_t frame_attr, std::uint8_t header_attr,
                          std::string_view title, const FrameChars& chars) {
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
  if (static_cast<int>(text.size()) >= width) return std::string(text);
  const int left = (width - static_cast<int>(text.size())) / 2;
  std::string s(static_cast<std::size_t>(left), ' ');
  s += text;
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

std::string PadRight(std::string_view text, int width) {
  std::string s(text);
  if (static_cast<int>(s.size()) < width) s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

std::string PadLeft(std::string_view text, int width) {
  if (static_cast<int>(text.size()) >= width) return std::string(text);
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + std::string(text);
}

}  // namespace pc
