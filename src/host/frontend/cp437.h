// Code page 437, the PC's character set, as Unicode: the glyphs the video
// card draws for each of the 256 byte values, and back for typed text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The glyph the PC shows for `byte` (0x00 and 0xFF, which look blank, as a space).
char32_t Cp437Glyph(std::uint8_t byte);

// The byte in the range 0x80-0xFF that shows `code_point`; none when the
// code page has no such character.  ASCII is not looked up here.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t code_point);

// Appends `code_point` to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace host
