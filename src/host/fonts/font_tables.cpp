/*
 * Turns a compressed console font and a ROM image into the four fonts of a set. LoadFontSet reads
 * and parses the console font first, then searches the ROM bytes, and stops at the first failure.
 * The parsers only return false; LoadFontSet and the two file readers put the reason into words
 * through Missing. Glyphs are stored one byte a scan line, 256 to a table, so a glyph's offset is
 * its character code times the height.
 */
#include "host/fonts/font_tables.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace host {

namespace {

constexpr char kConsolePackage[] = "console-data";
constexpr char kRomPackage[] = "vgabios";

std::string Missing(const std::string& path, const char* package, const std::string& why) {
  return "the text font " + path + " " + why + ": install the Debian package " + package +
         " (scripts/deps.sh build installs it)";
}

bool Gunzip(const std::string& path, std::string& out, std::string& error) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    error = Missing(path, kConsolePackage, "cannot be read");
    return false;
  }
  char buffer[8192];
  // gzread gives the bytes delivered, 0 at the end and a negative number on error, so the last
  // value of n tells a finished file from a damaged one.
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  const bool failed = n < 0;
  gzclose(f);
  if (failed) error = Missing(path, kConsolePackage, "is damaged");
  return !failed;
}

bool ReadFile(const std::string& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = Missing(path, kRomPackage, "cannot be read");
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Plain char may be signed; without the cast, bytes from 80h up would not equal constants such as
// 0xB5 or 0xFF.
unsigned char At(const std::string& d, std::size_t i) { return static_cast<unsigned char>(d[i]); }

bool Solid(const std::string& d, std::size_t at, int n, unsigned char v) {
  for (int i = 0; i < n; ++i)
    if (At(d, at + i) != v) return false;
  return true;
}

// The offset of a table of `height`-line glyphs, or npos.
std::size_t FindTable(const std::string& d, int height) {
  static constexpr unsigned char kFace1[] = {0x7E, 0x81, 0xA5, 0x81};
  static constexpr unsigned char kFace2[] = {0x7E, 0xFF, 0xDB, 0xFF};
  const std::size_t size = 256u * height;
  // This bound keeps every offset tested below inside the image. For height 16 a table takes 4096
  // bytes, with the full block at 219 * 16 = 3504.
  for (std::size_t at = 0; at + size <= d.size(); ++at) {
    if (!Solid(d, at, height, 0x00)) continue;
    if (!Solid(d, at + 0xDBu * height, height, 0xFF)) continue;
    // The faces may start on any scan line, but both on the same one; stopping four lines short of
    // the height keeps each comparison within its glyph.
    for (int line = 0; line + 4 <= height; ++line) {
      const std::size_t one = at + height + line;
      const std::size_t two = at + 2u * height + line;
      if (std::memcmp(d.data() + one, kFace1, 4) == 0 && std::memcmp(d.data() + two, kFace2, 4) == 0)
        return at;
    }
  }
  return std::string::npos;
}

}  // namespace

bool ParseConsoleFont(const std::string& data, pc::Font& font) {
  // Version 1 has a 4-byte header (36h 04h, mode, bytes a glyph); version 2
  // a 32-byte one of little-endian words.
  std::size_t glyphs_at = 0;
  // Zero stands for an unrecognised file and fails the height test at the end.
  int height = 0;
  if (data.size() >= 4 && At(data, 0) == 0x36 && At(data, 1) == 0x04) {
    height = At(data, 3);
    glyphs_at = 4;
  } else if (data.size() >= 32 && At(data, 0) == 0x72 && At(data, 1) == 0xB5 && At(data, 2) == 0x4A &&
             At(data, 3) == 0x86) {
    // Builds the value from the highest byte down: 10 00 00 00 gives 16.
    auto word = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = (v << 8) | At(data, at + i);
      return v;
    };
    glyphs_at = word(8);
    const std::uint32_t bytes = word(20);
    height = static_cast<int>(word(24));
    if (word(28) != 8 || bytes != static_cast<std::uint32_t>(height)) height = 0;
  }
  // The offset comes from the file, so it is compared with the size first; otherwise the unsigned
  // subtraction could wrap and let the copy read past the end.
  if (height != 16 || glyphs_at > data.size() || data.size() - glyphs_at < 256 * 16) return false;
  font.height = 16;
  std::memcpy(font.rows.data(), data.data() + glyphs_at, 256 * 16);
  return true;
}

bool FindRomFonts(const std::string& image, pc::Font& f8, pc::Font& f14, pc::Font& f16) {
  pc::Font* fonts[3] = {&f8, &f14, &f16};
  const int heights[3] = {8, 14, 16};
  // Each font is filled as soon as it is found, so a false return can leave the earlier ones
  // already overwritten.
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = FindTable(image, heights[i]);
    if (at == std::string::npos) return false;
    fonts[i]->height = heights[i];
    std::memcpy(fonts[i]->rows.data(), image.data() + at, 256u * heights[i]);
  }
  return true;
}

bool LoadFontSet(const std::string& console_font, const std::string& rom_image, pc::FontSet& fonts,
                 std::string& error) {
  std::string console, rom;
  if (!Gunzip(console_font, console, error)) return false;
  if (!ParseConsoleFont(console, fonts.vga16)) {
    error = Missing(console_font, kConsolePackage, "is not an 8x16 font");
    return false;
  }
  if (!ReadFile(rom_image, rom, error)) return false;
  if (!FindRomFonts(rom, fonts.rom8, fonts.rom14, fonts.rom16)) {
    error = Missing(rom_image, kRomPackage, "holds no 8x8, 8x14 and 8x16 character tables");
    return false;
  }
  return true;
}

}  // namespace host
