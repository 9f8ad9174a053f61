/*
 * Loads the text fonts on first use and keeps them for later calls. GetFont takes the 8x16 console
 * font from a compressed font file, and the 8x8, 8x14 and 8x16 ROM fonts from a video BIOS image,
 * where FindRomFonts locates the tables by the look of known glyphs. One mutex guards the file
 * names and the cached fonts. A file that cannot be used ends in a FontMissing exception, and
 * SetFontFiles empties the cache so that new names take effect.
 */
#include "pc/video/fonts.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace pc {

namespace {

constexpr char kConsolePackage[] = "console-data";
constexpr char kRomPackage[] = "vgabios";

struct Loaded {
  FontFiles files;
  std::optional<Font> vga16, rom8, rom14, rom16;
};

// A local static is built on first call, so fonts can be asked for even while other globals are
// being initialised.
std::mutex& FontMutex() {
  static std::mutex m;
  return m;
}
Loaded& State() {
  static Loaded loaded;
  return loaded;
}

[[noreturn]] void Missing(const std::string& path, const char* package, const std::string& why) {
  throw FontMissing("the text font " + path + " " + why + ": install the Debian package " + package +
                    " (scripts/deps.sh installs it)");
}

std::string Gunzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) Missing(path, kConsolePackage, "cannot be read");
  std::string out;
  char buffer[8192];
  // n outlives the loop because it tells the end of the data (0) from a read error (negative).
  // gzread also passes uncompressed files through unchanged.
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  const bool failed = n < 0;
  // Closed before the error is raised, since Missing throws and the handle would leak.
  gzclose(f);
  if (failed) Missing(path, kConsolePackage, "is damaged");
  return out;
}

Font LoadConsoleFont(const std::string& path) {
  const std::string data = Gunzip(path);
  // The console font format: version 1 has a 4-byte header (36h 04h, mode,
  // bytes a glyph); version 2 a 32-byte one.
  Font font;
  std::size_t glyphs_at = 0;
  int height = 0;
  if (data.size() >= 4 && static_cast<unsigned char>(data[0]) == 0x36 &&
      static_cast<unsigned char>(data[1]) == 0x04) {
    height = static_cast<unsigned char>(data[3]);
    glyphs_at = 4;
  } else if (data.size() >= 32 && static_cast<unsigned char>(data[0]) == 0x72 &&
             static_cast<unsigned char>(data[1]) == 0xB5 && static_cast<unsigned char>(data[2]) == 0x4A &&
             static_cast<unsigned char>(data[3]) == 0x86) {
    auto word = [&](std::size_t at) {
      std::uint32_t v = 0;
      // Little-endian: the highest byte is taken first and shifted up.
      for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
      return v;
    };
    glyphs_at = word(8);
    const std::uint32_t bytes = word(20);
    height = static_cast<int>(word(24));
    // Height 0 marks a font that is not 8 pixels wide or has an odd glyph size, so the check below
    // rejects it.
    if (word(28) != 8 || bytes != static_cast<std::uint32_t>(height)) height = 0;
  }
  // The size check keeps the copy inside the data: a version 1 file needs at least 4 + 4096 bytes.
  if (height != 16 || data.size() < glyphs_at + 256 * 16) Missing(path, kConsolePackage, "is not an 8x16 font");
  font.height = 16;
  std::memcpy(font.rows.data(), data.data() + glyphs_at, 256 * 16);
  return font;
}

bool Solid(const std::string& d, std::size_t at, int n, unsigned char v) {
  for (int i = 0; i < n; ++i)
    if (static_cast<unsigned char>(d[at + i]) != v) return false;
  return true;
}

// The offset of a table of `height`-line glyphs, or npos.
std::size_t FindTable(const std::string& d, int height) {
  static constexpr unsigned char kFace1[] = {0x7E, 0x81, 0xA5, 0x81};
  static constexpr unsigned char kFace2[] = {0x7E, 0xFF, 0xDB, 0xFF};
  const std::size_t size = 256u * height;
  for (std::size_t at = 0; at + size <= d.size(); ++at) {
    // Glyph 0 is blank, but so is any padding; the solid block at DBh, 3504 bytes on for 16 lines,
    // rules most of that out.
    if (!Solid(d, at, height, 0x00)) continue;
    if (!Solid(d, at + 0xDBu * height, height, 0xFF)) continue;
    // The faces of glyphs 1 and 2 start at a different line in each font size, so every line is
    // tried, the same one for both.
    for (int line = 0; line + 4 <= height; ++line) {
      const std::size_t one = at + height + line;
      const std::size_t two = at + 2u * height + line;
      if (std::memcmp(d.data() + one, kFace1, 4) == 0 && std::memcmp(d.data() + two, kFace2, 4) == 0)
        return at;
    }
  }
  return std::string::npos;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Missing(path, kRomPackage, "cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

bool FindRomFonts(const std::string& image, Font& f8, Font& f14, Font& f16) {
  Font* fonts[3] = {&f8, &f14, &f16};
  const int heights[3] = {8, 14, 16};
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = FindTable(image, heights[i]);
    // Fonts found earlier are already overwritten by then, so on false the outputs may be partly
    // filled.
    if (at == std::string::npos) return false;
    fonts[i]->height = heights[i];
    // Glyphs are packed at their own height: character c starts at c * height, not c * 16.
    std::memcpy(fonts[i]->rows.data(), image.data() + at, 256u * heights[i]);
  }
  return true;
}

const Font& GetFont(FontKind kind) {
  std::lock_guard lock(FontMutex());
  Loaded& s = State();
  if (kind == FontKind::kVga16) {
    if (!s.vga16) s.vga16 = LoadConsoleFont(s.files.console_font);
    return *s.vga16;
  }
  // The three ROM fonts are stored together, so rom8 stands for all of them. After a failure none
  // is set, and the next call tries again.
  if (!s.rom8) {
    Font f8, f14, f16;
    if (!FindRomFonts(ReadFile(s.files.rom_image), f8, f14, f16))
      Missing(s.files.rom_image, kRomPackage, "holds no 8x8, 8x14 and 8x16 character tables");
    s.rom8 = f8;
    s.rom14 = f14;
    s.rom16 = f16;
  }
  return kind == FontKind::kRom8 ? *s.rom8 : kind == FontKind::kRom14 ? *s.rom14 : *s.rom16;
}

void SetFontFiles(const FontFiles& files) {
  std::lock_guard lock(FontMutex());
  // This drops the cached fonts, so a reference from GetFont must not be kept across the call.
  State() = Loaded{files, {}, {}, {}, {}};
}

}  // namespace pc
