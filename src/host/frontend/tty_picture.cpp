/*
 * Turns a graphics frame into data a terminal can draw, by one of two routes. For half blocks,
 * PictureArea picks the cells and ToHalfBlocks averages the frame into them; NearestPcColour then
 * reduces a colour where there are only 16. For sixel images, FitToPixels scales palette indices
 * instead of colours, so its output stays a paletted frame. The functions keep no state between
 * calls, and the larger results go into buffers the caller owns.
 */
#include "host/frontend/tty_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/frontend/window_fit.h"

namespace host {

namespace {
// Averages the half-open range x0..x1, y0..y1, clipped to the frame. An empty range is widened to
// one pixel, so a stretched picture repeats pixels instead of leaving holes.
pc::Rgb Average(const pc::Frame& f, int x0, int x1, int y0, int y1) {
  x1 = std::max(x1, x0 + 1);
  y1 = std::max(y1, y0 + 1);
  unsigned r = 0, g = 0, b = 0, n = 0;
  for (int y = y0; y < y1 && y < f.height; ++y)
    for (int x = x0; x < x1 && x < f.width; ++x) {
      const pc::Rgb c = f.PixelRgb(x, y);
      r += c.r;
      g += c.g;
      b += c.b;
      ++n;
    }
  if (n == 0) return {};
  return {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n), static_cast<std::uint8_t>(b / n)};
}
}  // namespace

CellArea PictureArea(const pc::Frame& f, int rows, int columns) {
  if (f.width <= 0 || f.height <= 0 || rows <= 0 || columns <= 0) return {};
  // Without an aspect the pixels count as square.
  const std::int64_t ax = f.aspect_x > 0 ? f.aspect_x : f.width;
  const std::int64_t ay = f.aspect_y > 0 ? f.aspect_y : f.height;
  // In half cells: no wider than the frame, no taller than the frame is in
  // its monitor's shape.
  const std::int64_t max_w = std::min<std::int64_t>(columns, f.width);
  const std::int64_t max_h = std::min<std::int64_t>(2 * rows, std::max<std::int64_t>(2, f.width * ay / ax));
  // Starts from the full height and falls back to the width. For a 4:3 frame of 320 x 200 in 24 x
  // 80 cells, h is 48 and w 64, giving 24 rows, 64 columns and left 8. With 40 columns, w becomes
  // 40 and h 30, so 15 rows.
  std::int64_t h = max_h;
  std::int64_t w = (h * ax + ay / 2) / ay;
  if (w > max_w) {
    w = max_w;
    h = (w * ay + ax / 2) / ax;
  }
  CellArea area;
  area.columns = static_cast<int>(std::max<std::int64_t>(w, 1));
  // An odd number of halves takes a whole extra row.
  area.rows = static_cast<int>(std::clamp<std::int64_t>((h + 1) / 2, 1, rows));
  area.top = (rows - area.rows) / 2;
  area.left = (columns - area.columns) / 2;
  return area;
}

void ToHalfBlocks(const pc::Frame& f, int columns, int rows, std::vector<HalfBlock>& cells) {
  cells.assign(static_cast<std::size_t>(columns) * rows, HalfBlock{});
  if (f.width <= 0 || f.height <= 0 || f.pixels.size() < static_cast<std::size_t>(f.width) * f.height) return;
  const int halves = 2 * rows;
  for (int r = 0; r < rows; ++r) {
    // Neighbouring halves share their boundary, so no line is skipped: 200 lines in 24 rows start
    // with 0-3 and 4-7.
    const int top0 = 2 * r * f.height / halves, top1 = (2 * r + 1) * f.height / halves;
    const int bottom1 = (2 * r + 2) * f.height / halves;
    for (int c = 0; c < columns; ++c) {
      const int x0 = c * f.width / columns, x1 = (c + 1) * f.width / columns;
      HalfBlock& cell = cells[static_cast<std::size_t>(r) * columns + c];
      cell.top = Average(f, x0, x1, top0, top1);
      cell.bottom = Average(f, x0, x1, top1, bottom1);
    }
  }
}

// `out` must not be `f` itself: its size is overwritten while `f` is still being read.
void FitToPixels(const pc::Frame& f, int width, int height, pc::Frame& out) {
  out.text = false;
  out.mode = f.mode;
  out.generation = f.generation;
  out.width = std::max(width, 1);
  out.height = std::max(height, 1);
  out.aspect_x = out.width;
  out.aspect_y = out.height;
  out.palette = f.palette;
  const std::size_t size = static_cast<std::size_t>(out.width) * out.height;
  if (f.width <= 0 || f.height <= 0 || f.pixels.size() < static_cast<std::size_t>(f.width) * f.height) {
    out.palette[0] = {};
    out.pixels.assign(size, 0);
    return;
  }
  // The border's colour: an entry that is black, else one the picture does
  // not use made black, else the darkest it has.
  std::array<bool, 256> used{};
  for (const std::uint8_t p : f.pixels) used[p] = true;
  int black = -1;
  for (int i = 0; i < 256 && black < 0; ++i)
    if (f.palette[static_cast<std::size_t>(i)] == pc::Rgb{}) black = i;
  for (int i = 0; i < 256 && black < 0; ++i)
    if (!used[static_cast<std::size_t>(i)]) {
      black = i;
      // Only the copy in `out` changes; no pixel uses this entry, so the picture keeps its
      // colours.
      out.palette[static_cast<std::size_t>(i)] = {};
    }
  if (black < 0) {
    int darkest = std::numeric_limits<int>::max();
    for (int i = 0; i < 256; ++i) {
      const pc::Rgb c = f.palette[static_cast<std::size_t>(i)];
      if (c.r + c.g + c.b < darkest) {
        darkest = c.r + c.g + c.b;
        black = i;
      }
    }
  }
  out.pixels.assign(size, static_cast<std::uint8_t>(black));

  // Placed as the window places it when it fills as much as it can.
  const Box box = FitPicture(f.width, f.height, f.aspect_x, f.aspect_y, out.width, out.height, true);
  // 64-bit operands keep the products below from overflowing. Rounding down keeps each index
  // inside the frame: at w = 640, x = 639 reads column 319 of 320.
  const std::int64_t w = box.w, h = box.h;
  std::vector<int> column(static_cast<std::size_t>(w));
  for (std::int64_t x = 0; x < w; ++x) column[static_cast<std::size_t>(x)] = static_cast<int>(x * f.width / w);
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint8_t* from = &f.pixels[static_cast<std::size_t>(y * f.height / h) * f.width];
    // Nothing is clipped here, so the box has to lie within `out`.
    std::uint8_t* to = &out.pixels[static_cast<std::size_t>(box.y + y) * out.width + static_cast<std::size_t>(box.x)];
    for (std::int64_t x = 0; x < w; ++x) to[x] = from[column[static_cast<std::size_t>(x)]];
  }
}

int NearestPcColour(pc::Rgb c) {
  static constexpr std::array<pc::Rgb, 16> kColours{{
      {0, 0, 0},       {0, 0, 0xAA},       {0, 0xAA, 0},       {0, 0xAA, 0xAA},
      {0xAA, 0, 0},    {0xAA, 0, 0xAA},    {0xAA, 0x55, 0},    {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
  }};
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const pc::Rgb& k = kColours[static_cast<std::size_t>(i)];
    const int dr = c.r - k.r, dg = c.g - k.g, db = c.b - k.b;
    const int d = dr * dr + dg * dg + db * db;
    // On a tie the lower number wins. Grey 0x80 gives 7 (distance 5292) over 8 (5547).
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace host
