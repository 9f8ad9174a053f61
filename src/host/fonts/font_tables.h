// Reading the code page 437 fonts out of the build's Debian packages:
// console-data's 8x16 console font for the VGA, and the 8x8, 8x14 and 8x16
// tables inside the vgabios package's ROM image for the other cards.  The
// build runs this once (make_font_data.cpp) and compiles the result into
// the programs, which read no font files when they run.
#pragma once

#include <string>

#include "pc/video/fonts.h"

namespace host {

// An 8x16 font from the bytes of a console font file (format version 1 or
// 2, already uncompressed).  False when it is neither, or not 8x16.
bool ParseConsoleFont(const std::string& data, pc::Font& font);

// The three tables inside a ROM image, found by their glyphs: character 0
// blank, character DBh (full block) solid, and the smiling faces 01h and
// 02h on the same scan lines.  False when one of them is not there.
bool FindRomFonts(const std::string& image, pc::Font& f8, pc::Font& f14, pc::Font& f16);

// The whole set from the two files (the console font gzipped, as Debian
// ships it).  False with `error` naming the file, what is wrong with it and
// the package that brings it.
bool LoadFontSet(const std::string& console_font, const std::string& rom_image, pc::FontSet& fonts,
                 std::string& error);

}  // namespace host
