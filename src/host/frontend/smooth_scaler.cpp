/*
 * Scales a picture by bilinear blending from tables worked out beforehand. Prepare must come
 * first: it stores, for each box column and row, which two source pixels to mix and in what
 * proportion. RowsReached searches the row table to turn changed picture rows into a range of box
 * rows, and Scale redraws such a range, reading both tables without changing them.
 */
#include "host/frontend/smooth_scaler.h"

#include <algorithm>

namespace host {

std::vector<SmoothScaler::Tap> SmoothScaler::Taps(int src, int dst) {
  // The centre of each box pixel, in the picture's pixels, in 1/256ths.
  std::vector<Tap> taps(static_cast<std::size_t>(dst));
  for (int d = 0; d < dst; ++d) {
    // Pixel centres are matched, hence the half pixel (128) taken off. From 2 pixels to 4, the
    // positions are -64, 64, 192 and 320, clamped to 0, 64, 192 and 256: the outer pixels are pure
    // copies, the inner ones blends. `src` must be at least 1 for the clamp's bounds to be in
    // order.
    const std::int64_t at = ((2 * std::int64_t{d} + 1) * src * 256) / (2 * std::int64_t{dst}) - 128;
    const std::int64_t clamped = std::clamp<std::int64_t>(at, 0, (std::int64_t{src} - 1) * 256);
    Tap& t = taps[static_cast<std::size_t>(d)];
    t.from = static_cast<int>(clamped >> 8);
    t.next = std::min(t.from + 1, src - 1);
    t.weight = static_cast<std::uint32_t>(clamped & 255);
  }
  return taps;
}

void SmoothScaler::Prepare(int src_w, int src_h, int dst_w, int dst_h) {
  src_w_ = src_w;
  src_h_ = src_h;
  dst_w_ = dst_w;
  dst_h_ = dst_h;
  columns_ = Taps(src_w, dst_w);
  rows_ = Taps(src_h, dst_h);
}

void SmoothScaler::RowsReached(int first, int last, int& top, int& end) const {
  // The rows' taps rise with the box row: the reached ones are a run.
  top = dst_h_;
  end = 0;
  // `next` never falls from one tap to the next, so a binary search finds the first box row that
  // reads row `first` or a later one.
  const auto lo = std::lower_bound(rows_.begin(), rows_.end(), first,
                                   [](const Tap& t, int row) { return t.next < row; });
  for (auto it = lo; it != rows_.end() && it->from <= last; ++it) {
    const int d = static_cast<int>(it - rows_.begin());
    top = std::min(top, d);
    end = d + 1;
  }
  if (end <= top) top = end = 0;
}

namespace {
// Two pixels blended byte by byte, `w` of 256 of the second.
inline std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  constexpr std::uint32_t kEven = 0x00FF00FF;
  const std::uint32_t ae = a & kEven, be = b & kEven;
  const std::uint32_t ao = (a >> 8) & kEven, bo = (b >> 8) & kEven;
  // Each byte has 16 bits to itself, and the weights add up to 256, so the largest sum, 255 * 256,
  // cannot carry into its neighbour.
  const std::uint32_t e = ((ae * (256 - w) + be * w) >> 8) & kEven;
  const std::uint32_t o = ((ao * (256 - w) + bo * w) >> 8) & kEven;
  return e | (o << 8);
}
}  // namespace

// `dst` is the box's top row even when `top` is larger, since rows are counted from it.
void SmoothScaler::Scale(const std::uint32_t* src, int src_pitch, std::uint32_t* dst, int dst_pitch, int top,
                         int end) const {
  const auto src_row = [src, src_pitch](int y) {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(src) +
                                                  static_cast<std::ptrdiff_t>(y) * src_pitch);
  };
  for (int dy = std::max(top, 0); dy < std::min(end, dst_h_); ++dy) {
    const Tap& r = rows_[static_cast<std::size_t>(dy)];
    const std::uint32_t* a = src_row(r.from);
    const std::uint32_t* b = src_row(r.next);
    auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(dst) +
                                                 static_cast<std::ptrdiff_t>(dy) * dst_pitch);
    for (int dx = 0; dx < dst_w_; ++dx) {
      const Tap& c = columns_[static_cast<std::size_t>(dx)];
      const std::uint32_t upper = Blend(a[c.from], a[c.next], c.weight);
      const std::uint32_t lower = Blend(b[c.from], b[c.next], c.weight);
      out[dx] = Blend(upper, lower, r.weight);
    }
  }
}

}  // namespace host
