// The code page 437 character generators, read at run time from Debian's
// packages: console-data's 8x16 console font for the VGA, and the 8x8,
// 8x14 and 8x16 tables inside the vgabios package's ROM image for the
// other cards.  Only drawing text as pixels needs them.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace pc {

struct Font {
  int height = 0;                           // scan lines a character
  std::array<std::uint8_t, 256 * 16> rows{};  // `height` bytes a character, bit 7 leftmost
  const std::uint8_t* Glyph(std::uint8_t ch) const { return &rows[static_cast<std::size_t>(ch) * height]; }
};

// A font file is missing or not what it should be; what() names the
// package that brings it.
class FontMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FontKind { kVga16, kRom8, kRom14, kRom16 };

// Loaded on first use and kept; throws FontMissing.
const Font& GetFont(FontKind kind);

// Where the fonts are read from (tests point them elsewhere).  Forgets
// fonts already loaded.
struct FontFiles {
  std::string console_font = "/usr/share/consolefonts/default8x16.psf.gz";
  std::string rom_image = "/usr/share/vgabios/vgabios.bin";
};
void SetFontFiles(const FontFiles& files);

// The three tables inside a ROM image, found by their glyphs: character 0
// blank, character DBh (full block) solid, and the smiling faces 01h and
// 02h on the same scan lines.  False when one of them is not there.
bool FindRomFonts(const std::string& image, Font& f8, Font& f14, Font& f16);

}  // namespace pc
