/*
 * Computes the rectangle for a picture from its pixel size, its aspect and the space there is,
 * without keeping any state. Both entry points try whole multiples of the rows, take the width
 * from the aspect, and fall back to SmoothFit when no multiple suits.
 */
#include "host/frontend/window_fit.h"

#include <algorithm>
#include <cstdint>

namespace host {

namespace {

// The width of the picture's shape at `h` rows, rounded.
int WidthFor(std::int64_t h, int ax, int ay) { return static_cast<int>((h * ax * 2 + ay) / (ay * 2)); }

// The integer scaled size with `k` times the rows; false when it would drop
// a column.
bool IntegerSize(int width, int height, int ax, int ay, int k, int& w, int& h) {
  // For 320x200 at 4:3, one times the rows gives a width of 267, which is refused; twice gives
  // 533x400.
  h = height * k;
  w = WidthFor(h, ax, ay);
  return w >= width;
}

Box Centre(int w, int h, int out_w, int out_h) { return {(out_w - w) / 2, (out_h - h) / 2, w, h}; }

// Full height is tried first; if that is too wide, the width rules: 4:3 in 600x600 becomes
// 600x450.
Box SmoothFit(int ax, int ay, int out_w, int out_h) {
  int h = out_h;
  int w = WidthFor(h, ax, ay);
  if (w > out_w) {
    w = out_w;
    h = static_cast<int>((static_cast<std::int64_t>(w) * ay * 2 + ax) / (ax * 2));
  }
  return Centre(std::max(w, 1), std::max(h, 1), out_w, out_h);
}

}  // namespace

Box FitPicture(int width, int height, int ax, int ay, int out_w, int out_h, bool smooth) {
  if (width <= 0 || height <= 0 || out_w <= 0 || out_h <= 0) return {};
  if (ax <= 0 || ay <= 0) {
    ax = width;
    ay = height;
  }
  if (!smooth) {
    for (int k = out_h / height; k >= 1; --k) {
      int w = 0, h = 0;
      if (!IntegerSize(width, height, ax, ay, k, w, h)) break;  // fewer rows only narrows it
      if (w <= out_w) return Centre(w, h, out_w, out_h);
    }
  }
  return SmoothFit(ax, ay, out_w, out_h);
}

Box NaturalWindowSize(int width, int height, int ax, int ay, int max_w, int max_h) {
  if (width <= 0 || height <= 0) return {};
  if (ax <= 0 || ay <= 0) {
    ax = width;
    ay = height;
  }
  Box best{};
  for (int k = 1; k <= 16; ++k) {
    int w = 0, h = 0;
    // The width grows with k, so a larger multiple may still pass. 320x200 at 4:3 goes on to
    // 800x600 if that fits.
    if (!IntegerSize(width, height, ax, ay, k, w, h)) continue;
    if (w > max_w || h > max_h) break;
    best = {0, 0, w, h};
    if (h >= 480) break;
  }
  if (best.w == 0) best = SmoothFit(ax, ay, max_w, max_h), best.x = best.y = 0;
  return best;
}

}  // namespace host
