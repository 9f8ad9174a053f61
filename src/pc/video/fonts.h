// The code page 437 character generators the cards draw text with.  The
// machine reads no font files: whoever builds it hands it a FontSet (the
// programs and the tests give the one compiled into the build,
// host/fonts/built_in_fonts.h).  Only drawing text as pixels needs them.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct Font {
  int height = 0;                             // scan lines a character
  std::array<std::uint8_t, 256 * 16> rows{};  // `height` bytes a character, bit 7 leftmost
  const std::uint8_t* Glyph(std::uint8_t ch) const { return &rows[static_cast<std::size_t>(ch) * height]; }
};

enum class FontKind { kVga16, kRom8, kRom14, kRom16 };

// The VGA's 8x16 font for its 9x16 cells, and the 8x8, 8x14 and 8x16
// tables of the other cards' character ROMs.
struct FontSet {
  Font vga16, rom8, rom14, rom16;

  const Font& Get(FontKind kind) const {
    switch (kind) {
      case FontKind::kVga16: return vga16;
      case FontKind::kRom8: return rom8;
      case FontKind::kRom14: return rom14;
      case FontKind::kRom16: break;
    }
    return rom16;
  }
};

}  // namespace pc
