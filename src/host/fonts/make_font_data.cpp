// The build's font generator: reads the code page 437 fonts out of the
// Debian packages installed on the build machine and writes them as C++
// data (the definition of host::BuiltInFonts), so that the programs carry
// their fonts and read no font files when they run.
//
//   vanto-font-data CONSOLE_FONT.psf.gz ROM_IMAGE.bin OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/fonts/font_tables.h"

namespace {

void WriteFont(std::ostringstream& out, const char* name, const pc::Font& font) {
  out << "    // " << name << "\n    {" << font.height << ", {{";
  const std::size_t used = 256u * static_cast<std::size_t>(font.height);
  for (std::size_t i = 0; i < used; ++i) {
    if (i % 16 == 0) out << "\n        ";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X,", font.rows[i]);
    out << hex;
  }
  out << "\n    }}},\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CONSOLE_FONT ROM_IMAGE OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  pc::FontSet fonts;
  std::string error;
  if (!host::LoadFontSet(argv[1], argv[2], fonts, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  std::ostringstream out;
  out << "// Made by vanto-font-data from " << argv[1] << " and " << argv[2] << ".\n"
      << "#include \"host/fonts/built_in_fonts.h\"\n\n"
      << "namespace host {\n\nnamespace {\n\nconstexpr pc::FontSet kFonts = {\n";
  WriteFont(out, "vga16", fonts.vga16);
  WriteFont(out, "rom8", fonts.rom8);
  WriteFont(out, "rom14", fonts.rom14);
  WriteFont(out, "rom16", fonts.rom16);
  out << "};\n\n}  // namespace\n\nconst pc::FontSet& BuiltInFonts() { return kFonts; }\n\n}  // namespace host\n";

  // Written whole or not at all, so that a failed run leaves no half file
  // for the build to compile.
  const std::string path = argv[3];
  const std::string part = path + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], part.c_str());
      return 1;
    }
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
    return 1;
  }
  return 0;
}
