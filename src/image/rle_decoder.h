// The run-length decoder of black-and-white RLE pictures, as plain logic:
// bytes in, white runs out.
//
// The stream: ESC starts a sequence that carries no picture data (ESC, 'G',
// 'H', 'M' and 'N' after it are dropped, so ESC G H, ESC G M and ESC G N
// vanish wherever they stand); BEL ends the picture; every other byte comes
// in pairs, a background run then a foreground run, each the byte's value
// minus 32.  Rows are 256 pixels wide.  In medium resolution every run is
// doubled in both directions, so both resolutions fill 256 x 192.
#pragma once

#include <cstdint>

namespace vanto::rle {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kBel = 7;

// A byte as the decoder takes it: ok is false when the read failed (end of
// file, a read error) or the capture of it failed; the picture ends then.
struct RleByte {
  std::uint8_t value = 0;
  bool ok = true;
};

// The bytes of an escape sequence that are dropped after ESC.
constexpr bool InEscape(std::uint8_t b) { return b == kEsc || b == 'G' || b == 'H' || b == 'M' || b == 'N'; }

// A run as a screen of width x height pixels takes it: false when nothing
// of it is on the screen, otherwise the visible part in `row`, `x1`, `x2`.
constexpr bool ClipRun(std::int64_t y, int& x1, int& x2, int width, int height, int& row) {
  if (y < 0 || y >= height || x1 > x2 || x2 < 0 || x1 >= width) return false;
  if (x1 < 0) x1 = 0;
  if (x2 >= width) x2 = width - 1;
  row = static_cast<int>(y);
  return true;
}

// After an ESC: reads on while the bytes belong to the sequence and returns
// the first that does not (or a failed read).
template <class Reader>
RleByte SkipRleEscape(Reader& read) {
  RleByte b = read();
  while (b.ok && InEscape(b.value)) b = read();
  return b;
}

// Decodes one picture.  read() gives the next byte of the source as an
// RleByte; capture(byte) keeps a current byte and says whether that worked
// (true where nothing is kept); draw(y, x1, x2) sets pixels x1 to x2 of row
// y; escPressed() looks at the keyboard once per pair.  highRes picks the
// row step and run scale: 1 in high resolution, 2 in medium.  Rows and
// columns are not limited here: the drawing side ignores what lies outside
// its screen.  Returns false when the user pressed Esc, true for every
// other end.
template <class Reader, class Capture, class Draw, class EscPressed>
bool DecodeRle(bool highRes, Reader&& read, Capture&& capture, Draw&& draw, EscPressed&& escPressed) {
  const int k = highRes ? 1 : 2;
  // Rows only grow; 64 bits keep them from wrapping round to the top
  // whatever the length of the stream.
  std::int64_t y = 0;
  int x = 0;
  const auto current = [&]() -> RleByte {
    RleByte b = read();
    if (b.ok && b.value == kEsc) b = SkipRleEscape(read);
    if (b.ok) b.ok = capture(b.value);
    return b;
  };
  const auto drawRows = [&](std::int64_t row, int x1, int x2) {
    draw(row, x1, x2);
    if (k == 2) draw(row + 1, x1, x2);
  };

  bool more = true;
  while (more) {
    if (escPressed()) return false;

    const RleByte background = current();
    more = background.ok;
    if (!more || background.value == kBel) break;
    x += k * static_cast<std::uint8_t>(background.value - 32);
    if (x > 255) {
      y += k;
      x %= 256;
    }

    const RleByte foreground = current();
    more = foreground.ok;
    if (foreground.value == kBel) break;
    const int f = static_cast<int>(foreground.value) - 32;
    if (f < 0) more = false;
    if (more && f > 0) {
      const int n = k * f;
      const int e = x + n - 1;
      if (e <= 255) {
        drawRows(y, x, e);
      } else {
        drawRows(y, x, 255);
        drawRows(y + k, 0, e % 256);
      }
      x += n;
    }
  }
  return true;
}

}  // namespace vanto::rle
