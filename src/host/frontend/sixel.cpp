/*
 * Writes a palette frame as sixel text, which carries six pixel rows at a time, one bit for each
 * row. AppendSixel declares the colours in use, then for each band gathers a row of bits per
 * colour and sends them colour by colour, run-length coded. The other functions tell whether a
 * terminal draws sixels and how large it is in pixels.
 */
#include "host/frontend/sixel.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace host {

namespace {

// Digits come out lowest first and are copied backwards; the do loop makes 0 give one digit.
void AppendNumber(std::string& out, unsigned n) {
  char digits[12];
  int i = 0;
  do {
    digits[i++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (i) out += digits[--i];
}

}  // namespace

void AppendSixel(const pc::Frame& f, std::string& out) {
  if (f.width <= 0 || f.height <= 0 ||
      f.pixels.size() < static_cast<std::size_t>(f.width) * f.height)
    return;
  const std::size_t w = static_cast<std::size_t>(f.width);
  std::array<bool, 256> used{};
  for (const std::uint8_t p : f.pixels) used[p] = true;

  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, static_cast<unsigned>(f.width));
  out += ';';
  AppendNumber(out, static_cast<unsigned>(f.height));
  for (unsigned i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    const pc::Rgb c = f.palette[i];
    out += '#';
    AppendNumber(out, i);
    out += ";2;";
    // Sixel colour components run from 0 to 100, rounded here: 255 gives 100, and 128 gives (12800
    // + 127) / 255 = 50.
    AppendNumber(out, (c.r * 100u + 127) / 255);
    out += ';';
    AppendNumber(out, (c.g * 100u + 127) / 255);
    out += ';';
    AppendNumber(out, (c.b * 100u + 127) / 255);
  }

  std::vector<std::uint8_t> bits(256 * w);
  std::array<bool, 256> in_band{};
  for (int y0 = 0; y0 < f.height; y0 += 6) {
    in_band.fill(false);
    const int rows = std::min(6, f.height - y0);
    for (int k = 0; k < rows; ++k) {
      const std::uint8_t* row = f.pixels.data() + static_cast<std::size_t>(y0 + k) * w;
      for (std::size_t x = 0; x < w; ++x) {
        // A colour's bits are cleared at its first pixel in the band, so that none are left from
        // an earlier band and absent colours cost nothing.
        if (!in_band[row[x]]) {
          in_band[row[x]] = true;
          std::fill_n(bits.begin() + static_cast<std::ptrdiff_t>(row[x] * w), w, 0);
        }
        bits[row[x] * w + x] |= static_cast<std::uint8_t>(1u << k);
      }
    }
    bool first = true;
    for (unsigned colour = 0; colour < 256; ++colour) {
      if (!in_band[colour]) continue;
      if (!first) out += '$';  // back to the band's start for the next colour
      first = false;
      out += '#';
      AppendNumber(out, colour);
      const std::uint8_t* b = &bits[colour * w];
      std::size_t end = w;
      while (end > 0 && b[end - 1] == 0) --end;  // blank sixels at the end need not be sent
      for (std::size_t x = 0; x < end;) {
        std::size_t run = 1;
        while (x + run < end && b[x + run] == b[x]) ++run;
        const char ch = static_cast<char>(63 + b[x]);
        // A run of 4 takes three characters with the repeat sign; shorter runs would gain nothing.
        if (run >= 4) {
          out += '!';
          AppendNumber(out, static_cast<unsigned>(run));
          out += ch;
        } else {
          out.append(run, ch);
        }
        x += run;
      }
    }
    if (y0 + 6 < f.height) out += '-';
  }
  out += "\x1b\\";
}

// Parameters 62, 4, 22 give true, a lone 4 gives false; an empty list has no first parameter to
// step over.
bool AttributesHaveSixel(const std::vector<int>& attributes) {
  return std::find(attributes.begin() + (attributes.empty() ? 0 : 1), attributes.end(), 4) != attributes.end();
}

// On false, width and height are left as they were.
bool TerminalPixelSize(int fd, int& width, int& height) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_xpixel == 0 || ws.ws_ypixel == 0) return false;
  width = ws.ws_xpixel;
  height = ws.ws_ypixel;
  return true;
}

}  // namespace host
