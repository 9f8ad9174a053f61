/*
 * Turns option words into a HostOptions and supplies the matching help text and default display.
 * ParseHostOptions feeds the words of the environment string, then the command line, one at a time
 * to ParseOne, which either stores a value or sets `error`. That order is what lets a later single
 * value replace an earlier one, while drives, variables and program arguments pile up. The first
 * bad word stops everything, leaving the fields set so far as they are. Rules that span two
 * options are tested once all words are in.
 */
#include "host/host_options.h"

#include <cctype>
#include <sstream>

#include "host/frontend/terminal_colours.h"

namespace host {

namespace {

// Used in the error message alone: pc::VideoCardByName decides what is accepted, so a new card
// must be added here and in the help by hand.
const std::string kCards = "cga, mcga, ega, ega64, egamono, vga, mda, hercules, herculesplus, incolor";
// The chipsets' option names, joined by `separator`.
std::string ChipsetNames(std::string_view separator) {
  // The names come from the pc::kSvgaFamilies table, so the error message and the help follow it
  // without edits here.
  std::string names;
  for (const pc::SvgaFamily& f : pc::kSvgaFamilies) {
    if (!names.empty()) names += separator;
    names += f.option;
  }
  return names;
}

// `text` after `lead`, its words wrapped onto lines indented like the help's
// descriptions, none longer than 78 characters.
std::string Wrapped(const std::string& lead, const std::string& text) {
  // 29 is the column where the help's descriptions begin. Words are not split, so the width holds
  // as long as a word on an indented line has at most 78 - 29 = 49 characters.
  constexpr std::size_t kWidth = 78, kIndent = 29;
  std::string out, line = lead;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // The 1 is the space before the word. With 70 characters on the line, a word of 7 makes
    // exactly 78 and stays; one of 8 starts a new line.
    if (line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line = std::string(kIndent, ' ') + word;
    } else {
      line += " " + word;
    }
  }
  // The line being filled has not reached `out` yet; without this the last words would be lost.
  return out + line + "\n";
}

bool ParseOne(const std::string& arg, HostOptions& o, std::string& error) {
  // Only the first '=' splits, so a value may hold more of them: --env=TEMP=C:\TMP gives the name
  // --env and the value TEMP=C:\TMP.
  const std::size_t eq = arg.find('=');
  const std::string name = arg.substr(0, eq);
  const bool has_value = eq != std::string::npos;
  // "--pace" and "--pace=" both end up with an empty value; has_value keeps them apart for the
  // options that take none.
  const std::string value = has_value ? arg.substr(eq + 1) : "";
  auto need_value = [&]() {
    if (!has_value || value.empty()) {
      error = "option '" + name + "' needs a value";
      return false;
    }
    return true;
  };
  // The length test comes first so that name[5] exists, and it keeps --comspec and --com10 out of
  // this branch. --com1 fills com[0], --com4 fills com[3].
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
  if (name == "--scale") {
    // A missing value is empty and matches neither word, so need_value is not called.
    if (value != "integer" && value != "smooth") {
      error = "option '--scale' wants integer or smooth";
      return false;
    }
    o.smooth_scaling = value == "smooth";
    return true;
  }
  if (name == "--tty-graphics") {
    // The parse serves only as a check here; the text itself is what gets stored.
    if (!ParseTtyGraphics(value)) {
      error = "option '--tty-graphics' wants auto, blocks or sixel, a colour level (16, 256 or 24bit),"
              " or both, as in blocks,256";
      return false;
    }
    o.tty_graphics = value;
    return true;
  }
  if (name == "--screenshots" || name == "--screenshot-at-exit") {
    if (!need_value()) return false;
    (name == "--screenshots" ? o.screenshots : o.screenshot_at_exit) = value;
    return true;
  }
  if (name == "--drive") {
    if (!need_value()) return false;
    // Three characters are the least: letter, colon and one of the path. The size test must stay
    // first, as it guards value[1]. "d:/tmp" is stored as 'D' and "/tmp".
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
    // Whether the card suits the chipset is not tested here, because --video may still follow.
    const auto c = pc::SvgaChipsetByName(value);
    if (!c) {
      error = "option '--svga' does not know '" + value + "' (" + ChipsetNames(", ") + ")";
      return false;
    }
    o.video.svga = *c;
    return true;
  }
  if (name == "--heap") {
    // Decimal bytes, or KiB with a K after the number.
    std::size_t digits = 0, bytes = 0;
    // Stopping at 2^40 keeps the product, even times 1024, well within 64 bits. Digits left over
    // land in `unit` and cause a refusal. "640K" gives 640 and "K", hence 655360.
    while (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits])) &&
           bytes < (std::size_t{1} << 40))
      bytes = bytes * 10 + static_cast<std::size_t>(value[digits++] - '0');
    const std::string unit = value.substr(digits);
    if (unit == "K" || unit == "k") bytes *= 1024;
    // The limit of 2^30 bytes is inclusive and applies after the K: 1048576K just passes.
    if (digits == 0 || (!unit.empty() && unit != "K" && unit != "k") || bytes > (std::size_t{1} << 30)) {
      error = "option '--heap' wants a number of bytes, as in --heap=40960 or --heap=640K";
      return false;
    }
    o.heap = bytes;
    return true;
  }
  if (name == "--phonebook") {
    if (!need_value()) return false;
    o.phonebook = value;
    return true;
  }
  if (name == "--comspec") {
    if (value != "machine" && value != "host") {
      error = "option '--comspec' wants machine or host";
      return false;
    }
    o.comspec = value;
    return true;
  }
  if (name == "--env") {
    if (!need_value()) return false;
    // need_value has ruled out an empty value, so value[0] is a real character; a leading '='
    // would mean a variable without a name.
    if (value[0] == '=') {
      error = "option '--env' wants NAME or NAME=VALUE, as in --env=TEMP=C:\\TMP";
      return false;
    }
    o.environment.push_back(value);
    return true;
  }
  if (name == "--pace" || name == "--help") {
    if (has_value) {
      error = "option '" + name + "' takes no value";
      return false;
    }
    (name == "--pace" ? o.pace : o.help) = true;
    return true;
  }
  error = "unknown option '" + name + "'";
  return false;
}

}  // namespace

bool ParseHostOptions(const std::vector<std::string>& args, const char* env_options,
                      HostOptions& options, std::string& error) {
  if (env_options) {
    // Words split at white space and quotes mean nothing, so a value with a space cannot be given
    // here: "--com1=exec:ls -l" leaves "-l" as a word of its own, which is refused as unknown.
    std::istringstream words(env_options);
    std::string word;
    while (words >> word)
      if (!ParseOne(word, options, error)) {
        error += " (in VANTO_HOST_OPTIONS)";
        return false;
      }
  }
  for (const std::string& arg : args) {
    // Everything without the two dashes, such as /T, goes to the program in its given order.
    if (arg.rfind("--", 0) == 0) {
      if (!ParseOne(arg, options, error)) return false;
    } else {
      options.program_args.push_back(arg);
    }
  }
  // Tested last so that the two options may come in either order, even one from the environment
  // and one from the command line.
  if (options.video.svga != pc::SvgaChipset::kNone && options.video.card != pc::VideoCard::kVga) {
    error = "option '--svga' needs a VGA (--video=vga), not '" + std::string(pc::VideoCardName(options.video.card)) + "'";
    return false;
  }
  return true;
}

// Apart from the chipset list this text is typed by hand and must be kept in step with ParseOne
// and the defaults: 101120 is kDefaultHeapBudget, 40960 + 376 x 160.
std::string HostOptionsHelp(const std::string& program) {
  return "usage: " + program + " [host options] [program options]\n"
         "host options:\n"
         "  --com1=LINE .. --com4=LINE  what is behind a serial port:\n"
         "      modem                  a Hayes modem: ATDT HOST:PORT dials over TCP\n"
         "      modem:listen=[ADDR:]PORT  the same, answering callers on a TCP port\n"
         "      tcp:HOST:PORT          a TCP connection (telnet when the host speaks it)\n"
         "      telnet:HOST:PORT       a TCP connection that speaks telnet\n"
         "      listen:[ADDR:]PORT     waits for a caller on a TCP port\n"
         "      exec:COMMAND           a program on a terminal, as after a login\n"
         "      exec-raw:COMMAND       a program on a raw terminal\n"
         "      /dev/DEVICE            a serial device\n"
         "      (ADDR is 127.0.0.1 unless given; 0.0.0.0 takes callers from anywhere)\n"
         "  --phonebook=FILE           the modem's phone book (ATDS=NAME dials an entry)\n"
         "  --display=tty|sdl|none     where the screen is shown: tty on a terminal,\n"
         "                             else sdl (a window) when there is a display\n"
         "  --scale=integer|smooth     the window: whole rows, aspect kept (integer),\n"
         "                             or filling the window, filtered (smooth)\n"
         "  --tty-graphics=auto|blocks|sixel[,16|256|24bit]  graphics in a terminal:\n"
         "                             sixel images when it has them (auto), else\n"
         "                             coloured blocks; in as many colours as\n"
         "                             COLORTERM, terminfo and TERM say, unless given\n"
         "  --screenshots=DIR          where F12 writes vanto-NNNN.png (this folder)\n"
         "  --screenshot-at-exit=FILE  the last screen as a PNG when the program ends\n"
         "  --drive=D:PATH             mount a host folder as drive D: (C: is the\n"
         "                             current folder unless given)\n"
         "  --video=CARD               the display adapter: cga mcga ega ega64 egamono\n"
         "                             vga mda hercules herculesplus incolor (vga;\n"
         "                             colour and mono stand for vga and mda)\n"
         + Wrapped("  --svga=CHIPSET             the VGA's SVGA chipset:", ChipsetNames(" ") + " (none)") +
         "  --pace                     serial lines run at the speed the program sets\n"
         "  --heap=BYTES               the program's dynamic memory (K for KiB;\n"
         "                             default 101120, room for a 400-line scrollback)\n"
         "  --comspec=machine|host     the DOS shell runs the machine's COMMAND.COM or\n"
         "                             the host's shell (default: COMSPEC if set, else\n"
         "                             machine in a window, host in a terminal)\n"
         "  --env=NAME[=VALUE]         a variable for the machine's DOS environment:\n"
         "                             the host's NAME, or VALUE (repeatable)\n"
         "  --help                     this text\n"
         "The variable VANTO_HOST_OPTIONS may hold host options too.\n"
         "The program's own options are DOS options: " + program + " /? lists them.\n";
}

std::string DefaultDisplay(bool on_terminal, const char* x_display, const char* wayland_display) {
  if (on_terminal) return "tty";
  // A variable that is set but empty counts as no display, the same as null.
  const bool display = (x_display && *x_display) || (wayland_display && *wayland_display);
  return display ? "sdl" : "none";
}

}  // namespace host
