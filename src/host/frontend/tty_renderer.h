// Builds the bytes that show a PC text screen on an ANSI terminal: only the
// cells that changed since the last frame, SGR only where the colours
// change, the PC cursor at its place and in its shape.  It writes nothing
// itself, so frames can be checked without a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/frontend/terminal_colours.h"
#include "host/frontend/tty_picture.h"
#include "host/frontend/viewport.h"
#include "pc/video/frame.h"

namespace host {

class TtyRenderer {
 public:
  explicit TtyRenderer(ColourDepth depth) : depth_(depth) {}

  // The terminal's size (0: unknown, no limit).  A larger terminal shows
  // the screen in its middle, a smaller one the part around the cursor
  // with the last row kept (see viewport.h).
  void SetTerminalSize(int rows, int columns);
  // The terminal's size in pixels, as it reports it (0: unknown; then the
  // size of a cell times the cells), and the size of one cell (0: unknown,
  // taken as 8 x 16).  Sixel images are fitted to it; a new size shows in
  // the next frame.
  // Each says whether the size changed.
  bool SetTerminalPixels(int width, int height);
  bool SetCellPixels(int width, int height);

  // A message of the host, shown on a terminal row outside the screen, or
  // over the screen's top shown row when there is none, until cleared.
  void SetNotice(const std::string& text);
  void ClearNotice();
  bool notice_shown() const { return !notice_.empty(); }

  // Rows and columns of the screen that the terminal is too small to show
  // at once (as of the last frame).
  int hidden_rows() const { return view_.hidden_rows(); }
  int hidden_columns() const { return view_.hidden_columns(); }

  // The terminal is cleared: attributes reset, cursor hidden and at the
  // top-left; the next frame draws every cell.
  void Reset(std::string& out);

  // Appends what brings the terminal from the last frame to `screen`;
  // nothing when nothing changed.  A graphics screen is shown in half
  // blocks, two pixels a cell, shrunk to fit the terminal in the shape of
  // its monitor and centred, in the colours the terminal has (the nearest
  // of its 256-colour palette or of the 16 where it has no 24-bit colour);
  // with sixel graphics, as one image over the terminal but its last row,
  // the picture scaled to its monitor's shape and centred on black.
  void Render(const pc::Frame& screen, std::string& out);

  // Graphics screens as sixel images rather than half blocks.
  void set_sixel(bool on) { sixel_ = on; }
  bool sixel() const { return sixel_; }

  // Hands the terminal to someone else: attributes and cursor shape back to
  // the terminal's defaults, the screen left as it is with the cursor where
  // the program had it (a screen shown in the middle of a larger terminal is
  // drawn at its top-left corner first).  The next frame draws everything.
  void Release(std::string& out);

  // The program ended: attributes and cursor back to the terminal's
  // defaults, the cursor on the line below the last row that shows
  // something, so that the last screen stays readable above it.
  void Finish(std::string& out);

 private:
  struct Cell {
    std::uint8_t ch = 0;
    std::uint8_t attr = 0;
    bool operator==(const Cell&) const = default;
  };
  // What the terminal is asked to show for one cell's attribute.
  struct Pen {
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool blink = false;
    bool underline = false;
    bool operator==(const Pen&) const = default;
  };

  // `invisible`: the attribute hides the character (monochrome only).
  Pen PenFor(std::uint8_t attr, bool& invisible) const;
  void AppendPen(const Pen& pen, std::string& out);
  void AppendColour(int pc_colour, bool background, std::string& out) const;
  void MoveTo(int row, int column, std::string& out);
  void AppendCursor(const pc::Frame& screen, std::string& out);
  void AppendFrame(std::string& out);
  void RenderPicture(const pc::Frame& screen, std::string& out);
  void AppendPicturePen(const HalfBlock& pen, std::string& out);
  void AppendNotice(std::string& out);
  // The terminal row the notice goes on, and whether it covers the screen.
  int NoticeRow(bool& over_screen) const;
  void Forget();
  int LastShownRow() const;
  // Sets one of the pixel sizes; whether it changed.
  bool SetPixels(int& wide, int& high, int width, int height);

  const ColourDepth depth_;
  int term_rows_ = 0;
  int term_columns_ = 0;
  int term_pixels_wide_ = 0;
  int term_pixels_high_ = 0;
  int cell_pixels_wide_ = 0;
  int cell_pixels_high_ = 0;

  // The screen as last drawn.
  std::vector<Cell> shadow_;
  int rows_ = 0;
  int columns_ = 0;
  bool mono_ = false;
  bool blink_enabled_ = true;
  // What the 16 attribute colours look like on the adapter now.
  std::array<pc::Rgb, 16> colours_{};
  bool full_ = true;  // the next frame draws every cell
  bool clear_ = false;  // ... on a cleared terminal
  bool fresh_ = false;  // the terminal has just been cleared
  Viewport view_;
  std::string notice_;
  bool notice_drawn_ = false;
  int pc_cursor_row_ = -1, pc_cursor_column_ = 0;  // the PC's, in the last frame
  // A graphics screen as last drawn, and the colours last asked for.
  bool picture_ = false;
  bool sixel_ = false;
  CellArea picture_area_;
  std::vector<HalfBlock> picture_shadow_;
  std::vector<HalfBlock> blocks_;
  pc::Frame fitted_;  // a sixel image's frame
  std::optional<HalfBlock> picture_pen_;

  // What is known of the terminal's state.
  std::optional<Pen> pen_;
  int row_ = -1;  // -1: position unknown
  int column_ = -1;
  bool cursor_shown_ = true;
  int cursor_style_ = 0;  // DECSCUSR value last sent; 0 the terminal's default
};

}  // namespace host
