// The screen and keyboard services the programs are written against: fast
// writes and reads of text cells, attribute painting, saving and restoring
// screen rectangles, a text window with a teletype console inside it, the
// cursor, frames, the line editor and the keyboard.
//
// Everything works on the machine's text memory, BIOS data area and
// keyboard buffer, so what a program does is visible in memory exactly as
// on a PC.  Rows and columns are 1-based; "screen" coordinates count from
// the top-left corner of the screen, "window" coordinates from the
// top-left corner of the current text window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/heap.h"

namespace pc {

class Machine;
class Memory;

struct Rect {
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // columns x, rows y, corners included
  int width() const { return x2 - x1 + 1; }
  int height() const { return y2 - y1 + 1; }
  bool operator==(const Rect&) const = default;
};

// The cursor as SaveCursor keeps it: position in screen coordinates, shape
// as start and end scan lines.
struct CursorState {
  int row = 1, column = 1;
  std::uint8_t start = 6, end = 7;
  bool operator==(const CursorState&) const = default;
};

// The eight characters of a frame, in code page 437.
struct FrameChars {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
// Double horizontal lines, single vertical lines.
constexpr FrameChars kDoubleSingleFrame{0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3};

struct EditResult {
  std::string text;
  bool escaped = false;  // the user left with Esc
};

class ScreenKit {
 public:
  explicit ScreenKit(Machine& machine);
  ~ScreenKit();
  ScreenKit(const ScreenKit&) = delete;
  ScreenKit& operator=(const ScreenKit&) = delete;

  Machine& machine() { return machine_; }

  // Reads the display state again (mode, size, text segment, cursor), as
  // after a graphics mode or a child program.
  void ReinitScreen();
  // The text mode the display was in when the kit started.
  std::uint8_t startup_mode() const;
  // Hercules graphics page 0, and back to its text mode.
  void HerculesGraphics();
  void HerculesText();
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool mono() const;

  // --- Direct cell access, screen coordinates, no cursor movement --------------
  void WriteAt(std::string_view text, int row, int column, std::uint8_t attr);
  void WriteVertAt(std::string_view text, int row, int column, std::uint8_t attr);
  std::string ReadAt(int row, int column, int count) const;
  std::uint8_t AttrAt(int row, int column) const;
  void PaintAt(int row, int column, int count, std::uint8_t attr);
  // 2 bytes (character, attribute) per cell, row by row.
  static std::size_t RectBytes(const Rect& r) { return static_cast<std::size_t>(r.width()) * r.height() * 2; }
  void SaveRect(const Rect& r, std::uint8_t* buffer) const;
  // Allocates `buffer` from the program's heap when it is empty; false when
  // there is not enough memory.
  bool SaveRect(const Rect& r, HeapBlock& buffer) const;
  void RestoreRect(const Rect& r, const std::uint8_t* buffer);

  // --- The text window and its console ------------------------------------------
  // Makes x1,y1 - x2,y2 (screen coordinates) the window; ignored when it
  // does not fit the screen.  The cursor goes to the window's top left.
  void SetWindow(int x1, int y1, int x2, int y2);
  void SetWindow(const Rect& r) { SetWindow(r.x1, r.y1, r.x2, r.y2); }
  const Rect& window() const { return window_; }
  // Blanks the window in the text attribute; cursor to its top left.
  void ClearWindow();
  // Blanks from the cursor to the window's right edge.
  void ClearToEol();
  // Window coordinates; a position outside the window is refused: nothing
  // happens and the result is false.
  bool MoveCursor(int column, int row);
  int CursorColumn() const { return cursor_column_ - window_.x1 + 1; }
  int CursorRow() const { return cursor_row_ - window_.y1 + 1; }
  void SetTextAttr(std::uint8_t attr) { text_attr_ = attr; }
  std::uint8_t text_attr() const { return text_attr_; }
  // Teletype output at the cursor in the text attribute: CR, LF, BS and BEL
  // act; every other byte is drawn; the window scrolls up at its bottom.
  void Write(std::uint8_t ch);
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  // Scrolls the window up one row, blanking the new bottom row.
  void ScrollUp();
  // The console bell: it sounds for a fifth of a second while the program
  // goes on.
  void Bell();

  // --- Cursor ----------------------------------------------------------------------------
  CursorState SaveCursor() const;
  void RestoreCursor(const CursorState& c);
  void NormalCursor();
  void BlockCursor();
  void HiddenCursor();
  void SetCursorShape(std::uint8_t start, std::uint8_t end);
  // Puts the cursor anywhere on the screen (screen coordinates), also
  // outside the window; the window stays as it is.
  void PlaceCursor(int row, int column);

  // --- Frames ----------------------------------------------------------------------------
  // A frame around `r` (screen coordinates) in frame_attr; a title, cut to
  // the inner width, centred in the top row in header_attr.
  void DrawFrame(const Rect& r, std::uint8_t frame_attr, std::uint8_t header_attr,
                 std::string_view title, const FrameChars& chars = kDoubleSingleFrame);

  // --- Keyboard and time -------------------------------------------------------------
  bool KeyWaiting();
  std::uint16_t ReadKeyCode();
  void UnreadKey(std::uint16_t code);
  void Delay(std::uint32_t ms);

  // --- The line editor -----------------------------------------------------------------
  // Shows `prompt` at row, column in prompt_attr and an input field of
  // `max_length` cells after it in field_attr, starting with `initial`;
  // control characters in the text show in ctrl_attr.  Enter accepts, Esc
  // leaves (escaped, text unchanged).  Editing keys: printable characters
  // (insert or overwrite, Ins toggles), Backspace, Del, Left, Right, Home,
  // End, Ctrl-Left and Ctrl-Right by words, Ctrl-Y clears.
  EditResult EditLine(std::string_view prompt, int row, int column, int max_length,
                      std::uint8_t prompt_attr, std::uint8_t field_attr, std::uint8_t ctrl_attr,
                      std::string_view initial);

 private:
  // The address of a cell, screen coordinates.
  std::uint32_t Cell(int row, int column) const;
  void SyncCursor();
  // A printable character that stays on its row moves the cursor in the
  // kit only; the card's cursor follows when anyone could see the
  // difference (the machine's put-off work): one BIOS call for a run of
  // characters instead of one each.
  static void FinishCursor(void* self);
  bool cursor_behind_ = false;
  // The same for the cells of such characters: a run of them on one row
  // waits here, written into video memory in one move before the kit
  // touches video memory otherwise and with the cursor's put-off work.
  static constexpr int kRunCells = 160;
  void FlushRun() const;
  // Video memory, the run of cells written in first.
  Memory& Video() const;
  mutable std::uint8_t run_[2 * kRunCells] = {};
  mutable std::uint32_t run_at_ = 0;
  mutable int run_cells_ = 0;
  void FillCells(int row, int column, int count, std::uint8_t ch, std::uint8_t attr);

  Machine& machine_;
  std::uint8_t mode_ = 3;
  std::uint8_t startup_mode_ = 3;
  std::uint16_t segment_ = 0xB800;
  std::uint16_t page_start_ = 0;
  int columns_ = 80;
  int rows_ = 25;
  Rect window_{1, 1, 80, 25};
  int cursor_row_ = 1;     // screen coordinates
  int cursor_column_ = 1;
  std::uint8_t text_attr_ = 0x07;
};

// Text helpers.
std::string Center(std::string_view text, int width);  // centred, blank-filled
std::string PadRight(std::string_view text, int width);  // blank-filled to width
std::string PadLeft(std::string_view text, int width);   // right-aligned

}  // namespace pc
