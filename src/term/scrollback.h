// The scrollback buffer: lines that scroll off the top of the terminal
// window, kept in a grid of character cells for the viewer and the dump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/heap.h"

namespace pc {
class ScreenKit;
}  // namespace pc

namespace vanto {

struct TerminalSettings;

class Scrollback {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kPage = 24;  // rows the viewer shows
  static constexpr std::uint8_t scrollbackAttr = 15;  // every cell: bright white on black

  // The grid comes from `heap`; `settings` give its length.  The viewer
  // shows it on the terminal window.
  Scrollback(pc::ScreenKit& kit, pc::Heap& heap, const TerminalSettings& settings);

  // Start-up: the grid of `scrollbackLines` rows; false (and the program
  // runs without scrollback) when that is 0 or the memory is not there.
  bool CreateScrollback();
  // A line of the terminal window, characters only, about to scroll away.
  void PushScrollbackLine(std::string_view line);
  // The full-window viewer, until Esc.
  void ViewScrollback();
  // Characters of grid row r (1 to rows()); empty outside the grid.
  std::string ReadScrollbackRow(int r) const;

  int rows() const { return rows_; }

  bool scrollbackReady = false;
  // The row that receives the next line; rows before it hold the stored
  // lines, oldest first, and it and the rows after it are blank.
  int scrollbackNext = 1;

 private:
  std::uint8_t* Row(int r) const;
  void BlankRow(int r);
  // Grid rows top .. top + kPage - 1 onto the terminal window.
  void DrawPage(int top);

  pc::ScreenKit& kit_;
  pc::Heap& heap_;
  const TerminalSettings& settings_;
  pc::HeapBlock buffer_;
  int rows_ = 0;
  // The grid is a ring: row 1 is stored at this row of the buffer (from
  // 0), so that a full grid drops its oldest line without moving the rest.
  int first_ = 0;
};

}  // namespace vanto
