#include "pc/video/text_raster.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace pc {

namespace {

struct Pens {
  std::uint8_t fg, bg;
  bool underline;
};

Pens PensFor(const Frame& f, std::uint8_t attr, bool blink_on) {
  const auto& c = f.attribute_colours;
  const bool bit7 = attr & 0x80;
  Pens p{};
  if (!f.mono) {
    p.fg = c[attr & 0x0F];
    p.bg = c[(attr >> 4) & (f.blink_enabled ? 0x07 : 0x0F)];
    if (bit7 && f.blink_enabled && !blink_on) p.fg = p.bg;
    return p;
  }
  // Monochrome attributes: invisible, reverse, underlined, normal, bright.
  const std::uint8_t colours = attr & 0x77;
  const std::uint8_t black = c[0], normal = c[7], bright = c[15];
  if (colours == 0x00) {
    p.fg = p.bg = black;
  } else if (colours == 0x70) {
    p.fg = black;
    p.bg = bit7 && !f.blink_enabled ? bright : normal;
  } else {
    p.fg = (attr & 0x08) ? bright : normal;
    p.bg = black;
    p.underline = colours == 0x01;
  }
  if (bit7 && f.blink_enabled && !blink_on) p.fg = p.bg;
  return p;
}

// Everything but the cells that the pixels of a text screen depend on.
// The cursor's part is left out of the screen's look: it touches one row.
std::vector<std::intptr_t> ScreenLook(const Frame& f, const TextLook& look) {
  std::vector<std::intptr_t> key = {f.width, f.height, f.columns, f.rows, f.cell_width, f.cell_height,
                                    reinterpret_cast<std::intptr_t>(look.font), look.line_graphics,
                                    look.underline_line, look.preset_row_scan, f.mono, f.blink_enabled};
  key.insert(key.end(), f.attribute_colours.begin(), f.attribute_colours.end());
  return key;
}

// The cursor as drawn: shown, row, column, first and last line.
std::array<int, 5> CursorOf(const Frame& f, const TextLook& look) {
  if (!f.cursor_visible || !look.cursor_on) return {0, -1, -1, 0, 0};
  return {1, f.cursor_row, f.cursor_column, f.cursor_start, f.cursor_end};
}

// One scan line of the screen, `glyph_line` of cell row `row`.
void DrawTextLine(const Frame& f, const TextLook& look, int row, int glyph_line, std::uint8_t* out) {
  const int cw = f.cell_width;
  for (int col = 0; col < f.columns; ++col) {
    const std::size_t cell = (static_cast<std::size_t>(row) * f.columns + col) * 2;
    const std::uint8_t code = f.cells[cell];
    const std::uint8_t attr = f.cells[cell + 1];
    const Pens pens = PensFor(f, attr, look.blink_on);
    unsigned bits = glyph_line < look.font->height ? look.font->Glyph(code)[glyph_line] : 0;
    bits <<= 1;  // bit 8 the first column, bit 0 the ninth
    if (cw == 9 && look.line_graphics && code >= 0xC0 && code <= 0xDF) bits |= (bits >> 1) & 1;
    if (pens.underline && glyph_line == look.underline_line) bits = 0x1FF;
    if (f.cursor_visible && look.cursor_on && row == f.cursor_row && col == f.cursor_column &&
        glyph_line >= f.cursor_start && glyph_line <= f.cursor_end)
      bits = 0x1FF;
    std::uint8_t* px = out + col * cw;
    for (int x = 0; x < cw; ++x) px[x] = (bits >> (8 - x)) & 1 ? pens.fg : pens.bg;
  }
}

}  // namespace

void DrawTextPixels(Frame& f, const TextLook& look) {
  Frame::TextDrawing& drawn = f.text_drawn;
  const std::size_t size = static_cast<std::size_t>(f.width) * f.height;
  const std::size_t row_bytes = static_cast<std::size_t>(f.columns) * 2;
  std::vector<std::intptr_t> look_key = ScreenLook(f, look);
  const std::array<int, 5> cursor = CursorOf(f, look);

  // The rows to draw: all of them for a screen of another look, else those
  // whose cells changed, where the cursor was and is, and those with
  // blinking characters when the blink turned.
  std::vector<bool> dirty(static_cast<std::size_t>(std::max(f.rows, 0)), true);
  if (drawn.look == look_key && drawn.pixels.size() == size && drawn.cells.size() == f.cells.size()) {
    const bool cursor_moved = drawn.cursor != cursor;
    const bool blink_turned = f.blink_enabled && drawn.blink_on != look.blink_on;
    for (int row = 0; row < f.rows; ++row) {
      const auto at = static_cast<std::ptrdiff_t>(row * row_bytes);
      const std::uint8_t* now = f.cells.data() + at;
      bool changed = !std::equal(now, now + row_bytes, drawn.cells.data() + at);
      if (!changed && cursor_moved)
        changed = (drawn.cursor[0] && drawn.cursor[1] == row) || (cursor[0] && cursor[1] == row);
      for (std::size_t i = 1; !changed && blink_turned && i < row_bytes; i += 2) changed = now[i] & 0x80;
      dirty[static_cast<std::size_t>(row)] = changed;
    }
  } else {
    drawn.pixels.assign(size, f.attribute_colours[0]);
  }

  const int ch = f.cell_height;
  for (int line = 0; line < f.height; ++line) {
    const int scan = line + look.preset_row_scan;
    const int row = scan / ch;
    if (row >= f.rows) break;
    if (!dirty[static_cast<std::size_t>(row)]) continue;
    DrawTextLine(f, look, row, scan % ch, &drawn.pixels[static_cast<std::size_t>(line) * f.width]);
  }

  drawn.look = std::move(look_key);
  drawn.cursor = cursor;
  drawn.blink_on = look.blink_on;
  drawn.cells = f.cells;
  f.pixels = drawn.pixels;
}

void PlaceTextCursor(Frame& f, int start, int cursor, int stride, bool off, int first_line,
                     int last_line) {
  f.cursor_start = first_line;
  f.cursor_end = last_line;
  const int offset = cursor - start;
  const int per_row = std::max(stride, 1);
  f.cursor_row = offset >= 0 ? offset / per_row : -1;
  f.cursor_column = offset >= 0 ? offset % per_row : -1;
  f.cursor_visible = !off && first_line <= last_line && offset >= 0 && f.cursor_row < f.rows &&
                     f.cursor_column < f.columns;
}

}  // namespace pc
