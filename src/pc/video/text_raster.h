// Drawing a text screen as pixels: every card's text goes through here,
// with its own font and cell.
#pragma once

#include "pc/video/fonts.h"
#include "pc/video/frame.h"

namespace pc {

struct TextLook {
  const Font* font = nullptr;
  bool line_graphics = false;          // C0h-DFh repeat their eighth column in the ninth
  bool blink_on = true;                // blinking characters are shown now
  bool cursor_on = true;               // the blinking cursor is shown now
  int underline_line = -1;             // where monochrome underlining goes
  int preset_row_scan = 0;             // scan lines the screen starts down
};

// The cells of `frame` (columns x rows, each cell_width x cell_height) as
// its pixels; frame.width and frame.height are set.
void DrawTextPixels(Frame& frame, const TextLook& look);

// The cursor of a text frame, from the CRT controller's start and cursor
// addresses (in characters) and its shape.
void PlaceTextCursor(Frame& frame, int start, int cursor, int stride, bool off, int first_line,
                     int last_line);

}  // namespace pc
