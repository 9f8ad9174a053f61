#include "host/frontend/tty_renderer.h"

#include <algorithm>
#include <cstdint>

#include "host/frontend/cp437.h"
#include "host/frontend/sixel.h"
#include "host/frontend/tty_picture.h"

namespace host {

namespace {

// PC colour order (blue first) to ANSI order (red first).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendSeparated(std::string& out, bool& first) {
  if (!first) out += ';';
  first = false;
}

}  // namespace

void TtyRenderer::SetTerminalSize(int rows, int columns) {
  if (rows == term_rows_ && columns == term_columns_) return;
  term_rows_ = rows;
  term_columns_ = columns;
  view_.SetTerminal(rows, columns);
  full_ = true;
}

bool TtyRenderer::SetTerminalPixels(int width, int height) {
  return SetPixels(term_pixels_wide_, term_pixels_high_, width, height);
}

bool TtyRenderer::SetCellPixels(int width, int height) {
  return SetPixels(cell_pixels_wide_, cell_pixels_high_, width, height);
}

bool TtyRenderer::SetPixels(int& wide, int& high, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == wide && height == high) return false;
  wide = width;
  high = height;
  // The next sixel picture goes on a cleared terminal: the old image may
  // reach beyond the new one.
  if (picture_ && sixel_) clear_ = true;
  return true;
}
void TtyRenderer::SetNotice(const std::string& text) {
  notice_ = text;
  notice_drawn_ = false;
}

void TtyRenderer::ClearNotice() {
  if (notice_.empty()) return;
  notice_.clear();
  // What the notice covered is drawn again on a clean terminal.
  clear_ = true;
  full_ = true;
}

int TtyRenderer::NoticeRow(bool& over_screen) const {
  if (picture_) {
    // The terminal's last row when the picture leaves it free (a picture
    // is centred, so it does whenever it leaves any row), else over the
    // picture's top row.  A sixel image may reach any row: the last.
    const int rows = term_rows_ > 0 ? term_rows_ : 25;
    const bool spare = sixel_ || picture_area_.rows < rows;
    over_screen = !spare;
    return spare ? rows - 1 : 0;
  }
  over_screen = view_.notice_row() < 0;
  return over_screen ? 0 : view_.notice_row();
}

void TtyRenderer::Forget() {
  shadow_.clear();
  picture_ = false;
  picture_shadow_.clear();
  picture_pen_.reset();
  rows_ = 0;
  columns_ = 0;
  full_ = true;
  pen_.reset();
}

void TtyRenderer::Reset(std::string& out) {
  out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  Forget();
  clear_ = false;
  fresh_ = true;
  notice_drawn_ = false;
  row_ = 0;
  column_ = 0;
  cursor_shown_ = false;
}

void TtyRenderer::Release(std::string& out) {
  if (view_.shifted() && !shadow_.empty()) {
    // What the child writes follows the screen as the PC shows it, from the
    // terminal's top-left corner: the screen moves there for the time.
    out += "\x1b[0m\x1b[2J";
    pen_.reset();
    row_ = column_ = -1;
    const int rows = term_rows_ > 0 ? std::min(rows_, term_rows_) : rows_;
    const int columns = term_columns_ > 0 ? std::min(columns_, term_columns_) : columns_;
    for (int r = 0; r < rows; ++r) {
      MoveTo(r, 0, out);
      for (int c = 0; c < columns; ++c) {
        const Cell& cell = shadow_[static_cast<std::size_t>(r) * columns_ + c];
        bool invisible = false;
        AppendPen(PenFor(cell.attr, invisible), out);
        AppendUtf8(out, invisible ? U' ' : Cp437Glyph(cell.ch));
      }
      row_ = column_ = -1;
    }
    if (pc_cursor_row_ >= 0 && pc_cursor_row_ < rows && pc_cursor_column_ < columns)
      MoveTo(pc_cursor_row_, pc_cursor_column_, out);
  }
  out += "\x1b[0m";
  if (cursor_style_ != 0) out += "\x1b[0 q";
  // The screen stays as it is, the cursor where the program had it: what
  // the child writes follows what the program last showed.
  out += "\x1b[?25h";
  Forget();
  row_ = column_ = -1;
  cursor_shown_ = true;
  cursor_style_ = 0;
}

TtyRenderer::Pen TtyRenderer::PenFor(std::uint8_t attr, bool& invisible) const {
  Pen pen;
  invisible = false;
  const bool bit7 = attr & 0x80;
  if (!mono_) {
    pen.fg = attr & 0x0F;
    pen.bg = (attr >> 4) & 0x07;
    if (bit7) {
      if (blink_enabled_) {
        pen.blink = true;
      } else {
        pen.bg |= 0x08;
      }
    }
    return pen;
  }
  // The monochrome adapter knows only normal, bright, underlined, reverse
  // and invisible characters.
  const std::uint8_t colours = attr & 0x77;
  if (colours == 0x00) {
    invisible = true;
    pen.fg = 0;
    return pen;
  }
  if (colours == 0x70) {
    pen.fg = 0;
    pen.bg = bit7 && !blink_enabled_ ? 15 : 7;
  } else {
    pen.fg = (attr & 0x08) ? 15 : 7;
    pen.underline = colours == 0x01;
  }
  pen.blink = bit7 && blink_enabled_;
  return pen;
}

void TtyRenderer::AppendColour(int pc_colour, bool background, std::string& out) const {
  if (depth_ == ColourDepth::kTrueColour) {
    // The colour the adapter's palette gives it.
    const pc::Rgb rgb = colours_[static_cast<std::size_t>(pc_colour & 0x0F)];
    out += background ? "48;2;" : "38;2;";
    AppendNumber(out, rgb.r);
    out += ';';
    AppendNumber(out, rgb.g);
    out += ';';
    AppendNumber(out, rgb.b);
    return;
  }
  const int base = pc_colour < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
  AppendNumber(out, base + kPcToAnsi[pc_colour & 7]);
}

void TtyRenderer::AppendPen(const Pen& pen, std::string& out) {
  if (pen_ && *pen_ == pen) return;
  out += "\x1b[";
  bool first = true;
  if (!pen_) {
    out += '0';
    first = false;
  }
  const bool any = !pen_;
  if (any || pen_->fg != pen.fg) {
    AppendSeparated(out, first);
    AppendColour(pen.fg, false, out);
  }
  if (any || pen_->bg != pen.bg) {
    AppendSeparated(out, first);
    AppendColour(pen.bg, true, out);
  }
  if ((any && pen.blink) || (!any && pen_->blink != pen.blink)) {
    AppendSeparated(out, first);
    out += pen.blink ? "5" : "25";
  }
  if ((any && pen.underline) || (!any && pen_->underline != pen.underline)) {
    AppendSeparated(out, first);
    out += pen.underline ? "4" : "24";
  }
  out += 'm';
  pen_ = pen;
}

void TtyRenderer::MoveTo(int row, int column, std::string& out) {
  if (row_ == row && column_ == column) return;
  out += "\x1b[";
  if (row_ == row && column_ >= 0 && column > column_) {
    if (column - column_ > 1) AppendNumber(out, column - column_);
    out += 'C';
  } else if (row != 0 || column != 0) {
    AppendNumber(out, row + 1);
    if (column != 0) {
      out += ';';
      AppendNumber(out, column + 1);
    }
    out += 'H';
  } else {
    out += 'H';
  }
  row_ = row;
  column_ = column;
}

void TtyRenderer::Render(const pc::Frame& screen, std::string& out) {
  if (!screen.text) {
    RenderPicture(screen, out);
    return;
  }
  if (screen.rows <= 0 || screen.columns <= 0 ||
      screen.cells.size() < static_cast<std::size_t>(screen.rows) * screen.columns * 2)
    return;
  if (picture_) Reset(out);  // back from a graphics mode
  if (screen.rows != rows_ || screen.columns != columns_) {
    // A new mode: clear what the old one left beyond the new size.
    if (rows_ != 0) Reset(out);
    rows_ = screen.rows;
    columns_ = screen.columns;
    shadow_.assign(static_cast<std::size_t>(rows_) * columns_, Cell{});
    full_ = true;
  }
  std::array<pc::Rgb, 16> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = screen.palette[screen.attribute_colours[i]];
  if (screen.mono != mono_ || screen.blink_enabled != blink_enabled_ ||
      (depth_ == ColourDepth::kTrueColour && colours != colours_)) {
    mono_ = screen.mono;
    blink_enabled_ = screen.blink_enabled;
    colours_ = colours;
    pen_.reset();
    full_ = true;
  }
  if (view_.Follow(rows_, columns_, screen.cursor_row, screen.cursor_column,
                   screen.cursor_visible)) {
    // The screen moved in the terminal: nothing drawn stays where it was
    // (a terminal just cleared has nothing to clear).
    if (!fresh_) clear_ = true;
    full_ = true;
  }
  fresh_ = false;
  if (clear_) {
    out += "\x1b[0m\x1b[2J";
    pen_.reset();
    clear_ = false;
    notice_drawn_ = false;
  }
  if (full_) AppendFrame(out);
  bool notice_over_screen = false;
  const int notice_row = notice_.empty() ? -1 : NoticeRow(notice_over_screen);
  // The right edge of the terminal, where its cursor waits to wrap.
  const int edge = term_columns_ > 0 ? term_columns_ : columns_;

  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      int tr = 0, tc = 0;
      if (!view_.Place(r, c, tr, tc)) continue;
      const std::size_t i = static_cast<std::size_t>(r) * columns_ + c;
      const Cell cell{screen.cells[2 * i], screen.cells[2 * i + 1]};
      if (!full_ && shadow_[i] == cell) continue;
      shadow_[i] = cell;
      if (notice_over_screen && tr == notice_row) continue;  // under the notice
      if (cursor_shown_) {
        out += "\x1b[?25l";
        cursor_shown_ = false;
      }
      MoveTo(tr, tc, out);
      bool invisible = false;
      AppendPen(PenFor(cell.attr, invisible), out);
      AppendUtf8(out, invisible ? U' ' : Cp437Glyph(cell.ch));
      // At the right edge the terminal's cursor waits to wrap: its place is
      // not to be trusted.
      if (++column_ >= edge) row_ = column_ = -1;
    }
  }
  full_ = false;
  if (!notice_.empty() && !notice_drawn_) AppendNotice(out);
  AppendCursor(screen, out);
}

void TtyRenderer::AppendPicturePen(const HalfBlock& pen, std::string& out) {
  if (picture_pen_ && *picture_pen_ == pen) return;
  out += "\x1b[";
  if (depth_ == ColourDepth::kTrueColour) {
    for (const auto& [c, prefix] : {std::pair{pen.top, "38;2;"}, std::pair{pen.bottom, ";48;2;"}}) {
      out += prefix;
      AppendNumber(out, c.r);
      out += ';';
      AppendNumber(out, c.g);
      out += ';';
      AppendNumber(out, c.b);
    }
  } else if (depth_ == ColourDepth::k256) {
    out += "38;5;";
    AppendNumber(out, Nearest256(pen.top));
    out += ";48;5;";
    AppendNumber(out, Nearest256(pen.bottom));
  } else {
    const int fg = NearestPcColour(pen.top), bg = NearestPcColour(pen.bottom);
    AppendNumber(out, (fg < 8 ? 30 : 90) + kPcToAnsi[fg & 7]);
    out += ';';
    AppendNumber(out, (bg < 8 ? 40 : 100) + kPcToAnsi[bg & 7]);
  }
  out += 'm';
  picture_pen_ = pen;
  pen_.reset();  // the text pens are not known any more
}

void TtyRenderer::RenderPicture(const pc::Frame& screen, std::string& out) {
  if (screen.width <= 0 || screen.height <= 0) return;
  const int rows = term_rows_ > 0 ? term_rows_ : 25;
  const int columns = term_columns_ > 0 ? term_columns_ : 80;
  const CellArea area = sixel_ ? CellArea{0, 0, rows, columns} : PictureArea(screen, rows, columns);
  bool full = false;
  if (!picture_ || area != picture_area_) {
    // The text, or a picture of another shape, goes.
    Reset(out);
    picture_ = true;
    picture_area_ = area;
    full = true;
  }
  fresh_ = false;
  if (clear_) {
    // A notice went: what it covered is drawn again.
    out += "\x1b[0m\x1b[2J";
    picture_pen_.reset();
    clear_ = false;
    notice_drawn_ = false;
    full = true;
  }
  if (cursor_shown_) {
    out += "\x1b[?25l";
    cursor_shown_ = false;
  }
  if (sixel_) {
    // The terminal but its last row, which keeps the cursor after the image
    // on the screen (and is where a notice goes).
    // Whatever the terminal says, no image is larger than kMaxImageSide
    // pixels a side (a wrong answer would cost gigabytes).
    constexpr int kCellWidth = 8, kCellHeight = 16, kMaxImageSide = 8192;
    const auto across = [](int pixels, int cell, int fallback, int cells) {
      const std::int64_t n = pixels > 0 ? pixels : std::int64_t{cell > 0 ? cell : fallback} * cells;
      return static_cast<int>(std::min<std::int64_t>(n, kMaxImageSide));
    };
    const int wide = across(term_pixels_wide_, cell_pixels_wide_, kCellWidth, columns);
    const int high = across(term_pixels_high_, cell_pixels_high_, kCellHeight, rows);
    FitToPixels(screen, wide, rows > 1 ? high * (rows - 1) / rows : high, fitted_);
    out += "\x1b[0m\x1b[H";
    AppendSixel(fitted_, out);
    row_ = column_ = -1;  // where the image left the cursor depends on the terminal
    pen_.reset();
    notice_drawn_ = false;  // the image may have covered it
  } else {
    ToHalfBlocks(screen, area.columns, area.rows, blocks_);
    if (picture_shadow_.size() != blocks_.size()) full = true;
    if (full) picture_shadow_.assign(blocks_.size(), HalfBlock{});
    bool notice_over_picture = false;
    const int notice_row = notice_.empty() ? -1 : NoticeRow(notice_over_picture);
    for (int r = 0; r < area.rows; ++r) {
      for (int c = 0; c < area.columns; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * area.columns + c;
        if (!full && picture_shadow_[i] == blocks_[i]) continue;
        picture_shadow_[i] = blocks_[i];
        if (notice_over_picture && area.top + r == notice_row) continue;  // under the notice
        MoveTo(area.top + r, area.left + c, out);
        AppendPicturePen(blocks_[i], out);
        AppendUtf8(out, U'\u2580');
        // After the terminal's last column its cursor may or may not wrap.
        if (++column_ >= columns) row_ = column_ = -1;
      }
    }
  }
  if (!notice_.empty() && !notice_drawn_) {
    out += "\x1b[0m";
    picture_pen_.reset();
    pen_.reset();
    AppendNotice(out);
  }
}

void TtyRenderer::AppendFrame(std::string& out) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!view_.Frame(top, left, bottom, right)) return;
  if (cursor_shown_) {
    out += "\x1b[?25l";
    cursor_shown_ = false;
  }
  // A thin frame in dark grey, so that the screen's edge shows on a black
  // terminal.
  Pen pen;
  pen.fg = 8;
  AppendPen(pen, out);
  const auto line = [&](int row, char32_t l, char32_t m, char32_t r) {
    MoveTo(row, left, out);
    AppendUtf8(out, l);
    for (int c = left + 1; c < right; ++c) AppendUtf8(out, m);
    AppendUtf8(out, r);
    row_ = column_ = -1;
  };
  line(top, U'\u250C', U'\u2500', U'\u2510');
  for (int r = top + 1; r < bottom; ++r) {
    MoveTo(r, left, out);
    AppendUtf8(out, U'\u2502');
    row_ = column_ = -1;
    MoveTo(r, right, out);
    AppendUtf8(out, U'\u2502');
    row_ = column_ = -1;
  }
  line(bottom, U'\u2514', U'\u2500', U'\u2518');
}

void TtyRenderer::AppendNotice(std::string& out) {
  bool over_screen = false;
  const int row = NoticeRow(over_screen);
  const int width = term_columns_ > 0 ? term_columns_ : columns_;
  if (cursor_shown_) {
    out += "\x1b[?25l";
    cursor_shown_ = false;
  }
  // Black on light grey, as the PC's reverse video.
  Pen pen;
  pen.fg = 0;
  pen.bg = 7;
  AppendPen(pen, out);
  row_ = -1;
  MoveTo(row, 0, out);
  std::string text = " " + notice_ + " ";
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
  out += text;
  out += "\x1b[K";  // the rest of the row in the notice's colours
  row_ = column_ = -1;
  notice_drawn_ = true;
}

void TtyRenderer::AppendCursor(const pc::Frame& screen, std::string& out) {
  pc_cursor_row_ = screen.cursor_row;
  pc_cursor_column_ = screen.cursor_column;
  int row = 0, column = 0;
  bool visible = screen.cursor_visible && screen.cursor_row >= 0 && screen.cursor_row < rows_ &&
                 screen.cursor_column >= 0 && screen.cursor_column < columns_ &&
                 view_.Place(screen.cursor_row, screen.cursor_column, row, column);
  bool over_screen = false;
  if (visible && !notice_.empty() && NoticeRow(over_screen) == row && over_screen) visible = false;
  if (!visible) {
    if (cursor_shown_) out += "\x1b[?25l";
    cursor_shown_ = false;
    return;
  }
  // A few scan lines at the bottom of the cell are the underline cursor;
  // anything taller is shown as a block.
  const int height = std::max(screen.cell_height, 1);
  const int lines = screen.cursor_end - screen.cursor_start + 1;
  const bool thin = lines * 3 <= height && screen.cursor_start * 2 >= height;
  const int style = thin ? 3 : 1;  // blinking underline, blinking block
  if (style != cursor_style_) {
    out += "\x1b[";
    AppendNumber(out, style);
    out += " q";
    cursor_style_ = style;
  }
  MoveTo(row, column, out);
  if (!cursor_shown_) out += "\x1b[?25h";
  cursor_shown_ = true;
}

int TtyRenderer::LastShownRow() const {
  int last = -1;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (view_.Frame(top, left, bottom, right)) last = bottom;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      int tr = 0, tc = 0;
      if (!view_.Place(r, c, tr, tc) || tr <= last) continue;
      const Cell& cell = shadow_[static_cast<std::size_t>(r) * columns_ + c];
      bool invisible = false;
      const Pen pen = PenFor(cell.attr, invisible);
      const bool blank = invisible || pen.fg == pen.bg || Cp437Glyph(cell.ch) == U' ';
      if (!blank || pen.bg != 0 || pen.underline) last = tr;
    }
  }
  return last;
}

void TtyRenderer::Finish(std::string& out) {
  out += "\x1b[0m";
  pen_.reset();
  // A notice below the screen goes: the messages are told again below it.
  bool over_screen = false;
  if (notice_drawn_ && NoticeRow(over_screen) >= 0 && !over_screen) {
    row_ = -1;
    MoveTo(NoticeRow(over_screen), 0, out);
    out += "\x1b[2K";
  }
  notice_.clear();
  notice_drawn_ = false;
  if (cursor_style_ != 0) out += "\x1b[0 q";
  cursor_style_ = 0;
  // Below a sixel image is the terminal's last row: how many rows the image
  // covers depends on the terminal's cell size.
  const int last = picture_ ? picture_area_.top + picture_area_.rows - 1 : LastShownRow();
  if (last >= 0) {
    row_ = -1;  // force an absolute move
    MoveTo(last, 0, out);
    out += "\r\n";
  } else {
    row_ = -1;
    MoveTo(0, 0, out);
  }
  row_ = column_ = -1;
  out += "\x1b[?25h";
  cursor_shown_ = true;
}

}  // namespace host
