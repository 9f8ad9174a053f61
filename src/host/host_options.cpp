#include "host/host_options.h"

#include <cctype>
#include <sstream>

namespace host {

namespace {

const std::string kCards = "cga, mcga, ega, ega64, egamono, vga, mda, hercules, herculesplus, incolor";
const std::string kChipsets = "none, tseng, paradise, video7, ati, trident, ct, everex";

bool ParseOne(const std::string& arg, HostOptions& o, std::string& error) {
  const std::size_t eq = arg.find('=');
  const std::string name = arg.substr(0, eq);
  const bool has_value = eq != std::string::npos;
  const std::string value = has_value ? arg.substr(eq + 1) : "";
  auto need_value = [&]() {
    if (!has_value || value.empty()) {
      error = "option '" + name + "' needs a value";
      return false;
    }
    return true;
  };
  if (name.size() == 6 && name.rfind("--com", 0) == 0 && name[5] >= '1' && name[5] <= '4') {
    if (!need_value()) return false;
    o.com[static_cast<std::size_t>(name[5] - '1')] = value;
    return true;
  }
  if (name == "--display") {
    if (!need_value()) return false;
    o.display = value;
    return true;
  }
  if (name == "--drive") {
    if (!need_value()) return false;
    if (value.size() < 3 || value[1] != ':' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
      error = "option '--drive' wants LETTER:PATH, as in --drive=D:/home/me/files";
      return false;
    }
    o.drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(value[0]))),
                          value.substr(2));
    return true;
  }
  if (name == "--video") {
    if (!need_value()) return false;
    // The old names: a colour screen is a VGA, a monochrome one an MDA.
    const std::string card = value == "colour" || value == "color" ? "vga" : value == "mono" ? "mda" : value;
    const auto c = pc::VideoCardByName(card);
    if (!c) {
      error = "option '--video' does not know '" + value + "' (" + kCards + ")";
      return false;
    }
    o.video.card = *c;
    return true;
  }
  if (name == "--svga") {
    if (!need_value()) return false;
    const auto c = pc::SvgaChipsetByName(value);
    if (!c) {
      error = "option '--svga' does not know '" + value + "' (" + kChipsets + ")";
      return false;
    }
    o.video.svga = *c;
    return true;
  }
  if (name == "--pace" && !has_value) {
    o.pace = true;
    return true;
  }
  if (name == "--help" && !has_value) {
    o.help = true;
    return true;
  }
  error = "unknown option '" + name + "'";
  return false;
}

}  // namespace

bool ParseHostOptions(const std::vector<std::string>& args, const char* env_options,
                      HostOptions& options, std::string& error) {
  if (env_options) {
    std::istringstream words(env_options);
    std::string word;
    while (words >> word)
      if (!ParseOne(word, options, error)) {
        error += " (in VANTO_HOST_OPTIONS)";
        return false;
      }
  }
  for (const std::string& arg : args) {
    if (arg.rfind("--", 0) == 0) {
      if (!ParseOne(arg, options, error)) return false;
    } else {
      options.program_args.push_back(arg);
    }
  }
  if (options.video.svga != pc::SvgaChipset::kNone && options.video.card != pc::VideoCard::kVga) {
    error = "option '--svga' needs a VGA (--video=vga), not '" + std::string(pc::VideoCardName(options.video.card)) + "'";
    return false;
  }
  return true;
}

std::string HostOptionsHelp(const std::string& program) {
  return "usage: " + program + " [host options] [program options]\n"
         "host options:\n"
         "  --com1=LINE .. --com4=LINE  what is behind a serial port:\n"
         "      tcp:HOST:PORT  telnet:HOST:PORT  listen:PORT  exec:COMMAND  /dev/DEVICE\n"
         "  --display=tty|sdl|none     where the screen is shown (tty on a terminal)\n"
         "  --drive=D:PATH             mount a host folder as drive D: (C: is the\n"
         "                             current folder unless given)\n"
         "  --video=CARD               the display adapter: cga mcga ega ega64 egamono\n"
         "                             vga mda hercules herculesplus incolor (vga;\n"
         "                             colour and mono stand for vga and mda)\n"
         "  --svga=CHIPSET             the VGA's SVGA chipset: none tseng paradise\n"
         "                             video7 ati trident ct everex (none)\n"
         "  --pace                     serial lines run at the speed the program sets\n"
         "  --help                     this text\n"
         "The variable VANTO_HOST_OPTIONS may hold host options too.\n";
}

}  // namespace host
