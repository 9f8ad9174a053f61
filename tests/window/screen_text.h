// Reads the text of a VGA text screen back from a picture of it (a
// screenshot), cell by cell, by matching each 9 x 16 cell against the
// glyphs of the card's own font.  A cell that matches no glyph (the
// cursor over it) reads as '?'.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <string>

#include "host/fonts/built_in_fonts.h"
#include "host/screenshot/png_file.h"

namespace vanto::test {

class ScreenText {
 public:
  static constexpr int kCellWidth = 9, kCellHeight = 16;

  explicit ScreenText(const host::RgbImage& image) : image_(image) {}

  bool is_text_screen() const { return image_.width == 720 && image_.height == 400; }

  // Row and column 0-based; `count` characters.
  std::string Read(int row, int column, int count) const {
    std::string text;
    for (int c = column; c < column + count; ++c) text += At(row, c);
    return text;
  }
  std::string Row(int row) const {
    std::string text = Read(row, 0, 80);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  bool Shows(const std::string& text) const {
    for (int r = 0; r < 25; ++r)
      if (Row(r).find(text) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::string s;
    for (int r = 0; r < 25; ++r) s += Row(r) + "\n";
    return s;
  }

  char At(int row, int column) const {
    const pc::Font& font = host::BuiltInFonts().vga16;
    const int x0 = column * kCellWidth, y0 = row * kCellHeight;
    // The glyph is the set of pixels in another colour than the cell's
    // top-left one, or, for a glyph that covers that corner, in its colour.
    for (int ch = 32; ch < 256; ++ch) {
      const std::uint8_t* glyph = font.Glyph(static_cast<std::uint8_t>(ch));
      const bool corner = glyph[0] & 0x80;
      const Rgb base = Pixel(x0, y0);
      bool match = true;
      std::optional<Rgb> other;
      for (int y = 0; y < kCellHeight && match; ++y)
        for (int x = 0; x < 8 && match; ++x) {
          const bool on = (glyph[y] >> (7 - x)) & 1;
          const Rgb p = Pixel(x0 + x, y0 + y);
          if (on == corner) {
            match = p == base;
          } else {
            if (!other) other = p;
            match = p == *other && p != base;
          }
        }
      if (match) return static_cast<char>(ch);
    }
    return '?';
  }

 private:
  struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
  };
  Rgb Pixel(int x, int y) const {
    const std::uint8_t* p = &image_.rgb[static_cast<std::size_t>((y * image_.width + x) * 3)];
    return {p[0], p[1], p[2]};
  }
  const host::RgbImage& image_;
};

}  // namespace vanto::test
