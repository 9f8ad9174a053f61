#include "pc/video/text_raster.h"

#include <algorithm>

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

}  // namespace

void DrawTextPixels(Frame& f, const TextLook& look) {
  const int cw = f.cell_width;
  const int ch = f.cell_height;
  f.pixels.assign(static_cast<std::size_t>(f.width) * f.height, f.attribute_colours[0]);
  const int shown_rows = f.rows;
  for (int line = 0; line < f.height; ++line) {
    const int scan = line + look.preset_row_scan;
    const int row = scan / ch;
    const int glyph_line = scan % ch;
    if (row >= shown_rows) break;
    std::uint8_t* out = &f.pixels[static_cast<std::size_t>(line) * f.width];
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
