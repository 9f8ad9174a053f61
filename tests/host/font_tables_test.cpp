// The build's font reader: console fonts of both formats, the ROM tables
// found by their glyphs, and errors that name the package to install.  The
// fonts compiled into the programs are what it reads from the build's
// packages.
#include "host/fonts/font_tables.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "host/fonts/built_in_fonts.h"

namespace host {
namespace {

// A glyph table of `height` lines a character as the ROM search knows one:
// 0 blank, DBh solid, the two faces on lines 2-5; the rest a pattern of
// the height, so that each table is told from the others.
std::string Table(int height) {
  std::string t(256u * height, '\0');
  for (int ch = 3; ch < 256; ++ch)
    for (int y = 0; y < height; ++y) t[ch * height + y] = static_cast<char>((ch + y * height) | 0x01);
  for (int y = 0; y < height; ++y) t[0xDB * height + y] = '\xFF';
  const std::string face1 = "\x7E\x81\xA5\x81", face2 = "\x7E\xFF\xDB\xFF";
  t.replace(height + 2, 4, face1);
  t.replace(2 * height + 2, 4, face2);
  return t;
}

std::string Le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A version 2 header: magic, version, header size, flags, glyphs, bytes a
// glyph, height, width.
std::string Psf2(std::uint32_t offset, std::uint32_t bytes, std::uint32_t height, std::uint32_t width) {
  return "\x72\xB5\x4A\x86" + Le32(0) + Le32(offset) + Le32(0) + Le32(256) + Le32(bytes) + Le32(height) +
         Le32(width);
}

TEST(FontTables, ConsoleFontsOfBothFormatsAndOnlyEightBySixteen) {
  const std::string glyphs = Table(16);
  struct Case {
    const char* what;
    std::string data;
    bool ok;
  };
  const Case cases[] = {
      {"version 1", std::string("\x36\x04\x00\x10", 4) + glyphs, true},
      {"version 2", Psf2(32, 16, 16, 8) + glyphs, true},
      {"version 2, glyphs further on", Psf2(40, 16, 16, 8) + std::string(8, 'x') + glyphs, true},
      {"version 1, 8x14", std::string("\x36\x04\x00\x0E", 4) + Table(14), false},
      {"version 2, 9 wide", Psf2(32, 32, 16, 9) + glyphs + glyphs, false},
      {"cut short", std::string("\x36\x04\x00\x10", 4) + glyphs.substr(0, 4000), false},
      {"glyphs past the end", Psf2(0xFFFFFFF0u, 16, 16, 8) + glyphs, false},
      {"no font at all", glyphs, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Font font;
    ASSERT_EQ(ParseConsoleFont(c.data, font), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(font.height, 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.rows.data()), 4096), glyphs);
  }
}

TEST(FontTables, RomTablesAreFoundByTheirGlyphsAmongOtherBytes) {
  const std::string noise(1000, '\x55');
  const std::string image = noise + Table(8) + noise + Table(14) + noise + Table(16) + noise;
  pc::Font f8, f14, f16;
  ASSERT_TRUE(FindRomFonts(image, f8, f14, f16));
  for (const pc::Font* f : {&f8, &f14, &f16}) {
    SCOPED_TRACE(f->height);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->rows.data()), 256u * f->height), Table(f->height));
  }
  EXPECT_EQ(f8.height, 8);
  EXPECT_EQ(f14.height, 14);
  EXPECT_EQ(f16.height, 16);
  EXPECT_FALSE(FindRomFonts(noise + Table(8) + noise + Table(16), f8, f14, f16));
}

class FontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vanto-fonts-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Gzipped(const std::string& name, const std::string& data) {
    const std::string path = (dir_ / name).string();
    gzFile f = gzopen(path.c_str(), "wb");
    gzwrite(f, data.data(), static_cast<unsigned>(data.size()));
    gzclose(f);
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(FontFiles, EachMissingOrWrongFileNamesItsPackage) {
  const std::string good = Gzipped("good.psf.gz", std::string("\x36\x04\x00\x10", 4) + Table(16));
  const std::string narrow = Gzipped("narrow.psf.gz", std::string("\x36\x04\x00\x0E", 4) + Table(14));
  const std::string missing = (dir_ / "missing").string();
  struct Case {
    std::string console, rom, says, package;
  };
  const Case cases[] = {
      {missing, VANTO_ROM_FONT_IMAGE, "cannot be read", "console-data"},
      {narrow, VANTO_ROM_FONT_IMAGE, "is not an 8x16 font", "console-data"},
      {good, missing, "cannot be read", "vgabios"},
      {good, good, "holds no 8x8, 8x14 and 8x16 character tables", "vgabios"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console + " " + c.rom);
    pc::FontSet fonts;
    std::string error;
    ASSERT_FALSE(LoadFontSet(c.console, c.rom, fonts, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find("install the Debian package " + c.package), std::string::npos) << error;
  }
}

TEST(BuiltInFonts, AreTheBuildsPackagesFontsWholeAndUnchanged) {
  pc::FontSet read;
  std::string error;
  ASSERT_TRUE(LoadFontSet(VANTO_CONSOLE_FONT, VANTO_ROM_FONT_IMAGE, read, error)) << error;
  const pc::FontSet& built_in = BuiltInFonts();
  for (pc::FontKind kind : {pc::FontKind::kVga16, pc::FontKind::kRom8, pc::FontKind::kRom14, pc::FontKind::kRom16}) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(built_in.Get(kind).height, read.Get(kind).height);
    EXPECT_EQ(built_in.Get(kind).rows, read.Get(kind).rows);
  }
  EXPECT_EQ(built_in.rom14.height, 14);
  EXPECT_EQ(built_in.vga16.Glyph(0xDB)[15], 0xFF);  // the full block to its last line
}

}  // namespace
}  // namespace host
