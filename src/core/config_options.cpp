/*
 * Turns the text of variables and arguments into fields of the settings record. OptionOf splits an
 * argument into a letter and a value; ApplyStartOptions and ApplyLineOptions both walk the whole
 * argument list, and each passes over letters that belong to the other without complaint. Numbers
 * go through ParseNumber, and text it refuses either leaves the field as it was (/T, /B) or makes
 * an override 0. Each step writes over the fields set before it, so the order of the calls decides
 * which source wins.
 */
#include "core/config_options.h"

namespace vanto::options {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Gives up to 15 whatever the base, so the caller must compare the result with its own base; -1
// means no digit at all.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = Upper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

std::string Truncated(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, limit));
}

// A path value: the trailing-backslash rule, then the field's capacity.
std::string PathValue(std::string_view text, std::size_t limit) {
  // The backslash goes before the cut: a 65-character path ending in one loses only that and fits
  // a limit of 64 whole.
  std::string path(text);
  DropTrailingBackslash(path);
  if (path.size() > limit) path.resize(limit);
  return path;
}

// Port numbers come from one character: its code minus the code of '0'.
int PortFromCharacter(char c) { return static_cast<unsigned char>(c) - '0'; }

bool AnyOption(const std::vector<std::string>& args, char letter) {
  for (const std::string& a : args) {
    // Only the letter counts and the value is ignored, so /EG matches 'E'.
    const auto o = OptionOf(a);
    if (o && o->letter == letter) return true;
  }
  return false;
}

}  // namespace

// Example: " -$1F " skips the blank, notes the sign, switches to base 16, adds up 1 * 16 + 15 =
// 31, skips the last blank and returns -31.
std::optional<std::int64_t> ParseNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    const int d = HexDigit(text[i]);
    // In base 10 the letters A to F stop the loop too; "12A" then fails the test for leftover text
    // at the end.
    if (d < 0 || d >= base) break;
    value = value * base + d;
    // Tested after each digit, so the value before a step is at most 32 bits wide and the
    // multiplication cannot overflow 64 bits, however long the text.
    if (value > 0xFFFFFFFFll) return std::nullopt;
  }
  // A sign or '$' with nothing behind it ends here.
  if (digits == 0) return std::nullopt;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return std::nullopt;
  return negative ? -value : value;
}

// "$2F8" gives 760, while "70000", "-1" and "abc" all give 0, the value that means no override.
std::uint16_t OverrideValue(std::string_view text) {
  const auto n = ParseNumber(text);
  if (!n || *n < 0 || *n > 0xFFFF) return 0;
  return static_cast<std::uint16_t>(*n);
}

// The character after the '/' or '-' may be anything, which is how /? becomes an option. The value
// is a view into the argument, so the argument's text must outlive the result.
std::optional<Option> OptionOf(std::string_view argument) {
  if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return std::nullopt;
  return Option{Upper(argument[1]), argument.substr(2)};
}

bool ApplyEnvironment(TerminalSettings& s, const EnvReader& getEnv) {
  // The letters stand side by side without separators: "HN" selects half duplex and turns the
  // noise off.
  for (char c : getEnv("KTOPT")) {
    switch (Upper(c)) {
      case 'D': s.dropDtrOnExit = true; break;
      case 'H': s.fullDuplex = false; break;
      case 'I': s.bandedIL = true; break;
      case 'N': s.noise = false; break;
      case 'Q': s.sendXonAtStart = true; break;
      case 'X': s.exitAfterTransfer = true; break;
      case 'Z': s.forceMono = true; break;
      default: break;
    }
  }
  // An empty variable counts as unset here and below, so the field keeps its earlier value.
  if (const std::string v = getEnv("KTMAC"); !v.empty()) s.macroFileName = Truncated(v, kShortPath);
  if (const std::string v = getEnv("KTGIF"); !v.empty()) s.gifPath = PathValue(v, kShortPath);
  if (const std::string v = getEnv("KTPATH"); !v.empty()) s.transferPath = PathValue(v, kLongPath);

  std::string port = getEnv("KTPORT");
  // DSZPORT is asked only when KTPORT is empty. Just the first character of either is used, so
  // "12" means port 1.
  if (port.empty()) port = getEnv("DSZPORT");
  if (!port.empty()) s.port = PortFromCharacter(port[0]);
  const bool portValid = s.port >= 1 && s.port <= 4;

  if (const std::string v = getEnv("KTBASE"); !v.empty()) s.baseOverride = OverrideValue(v);
  if (const std::string v = getEnv("KTIRQ"); !v.empty()) s.irqOverride = OverrideValue(v);
  return portValid;
}

bool WantsUsage(const std::vector<std::string>& args) { return AnyOption(args, '?'); }
bool WantsViewerAtOnce(const std::vector<std::string>& args) { return AnyOption(args, 'E'); }
bool WantsViewerAfterOptions(const std::vector<std::string>& args) { return AnyOption(args, 'O'); }

bool OpensNoLine(const std::vector<std::string>& args) {
  return WantsUsage(args) || WantsViewerAtOnce(args) || WantsViewerAfterOptions(args);
}

void ApplyStartOption(TerminalSettings& s, const Option& o) {
  const std::string_view v = o.value;
  switch (o.letter) {
    case 'A': s.baseOverride = OverrideValue(v); break;
    case 'C': s.port = v.empty() ? 0 : PortFromCharacter(v[0]); break;
    case 'D': s.dropDtrOnExit = true; break;
    case 'F':
      if (!v.empty()) s.transferPath = PathValue(v, kLongPath);
      break;
    case 'G':
      if (!v.empty()) s.gifPath = PathValue(v, kShortPath);
      break;
    case 'H': s.fullDuplex = false; break;
    // The letter has two meanings: /I alone sets the banded flag, /I5 sets the IRQ override to 5.
    case 'I':
      if (v.empty())
        s.bandedIL = true;
      else
        s.irqOverride = OverrideValue(v);
      break;
    case 'L':
      if (!v.empty()) s.macroFileName = Truncated(v, kShortPath);
      break;
    case 'N': s.noise = false; break;
    case 'Q': s.sendXonAtStart = true; break;
    case 'T': {
      const auto n = ParseNumber(v);
      // A count out of range is ignored, not cut to the limit: /T500 leaves the earlier value in
      // place.
      if (n && *n >= 1 && *n <= kMaxScrollbackLines) s.scrollbackLines = static_cast<int>(*n);
      break;
    }
    case 'X': s.exitAfterTransfer = true; break;
    case 'Z': s.forceMono = true; break;
    default: break;
  }
}

void ApplyStartOptions(TerminalSettings& s, const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (const auto o = OptionOf(a)) ApplyStartOption(s, *o);
}

void ApplyLineOption(TerminalSettings& s, const Option& o) {
  const std::string_view v = o.value;
  if (v.empty()) return;
  switch (o.letter) {
    case 'B': {
      // A speed that is not a number keeps what the port had.  Every speed
      // above 38400 sets the fastest divisor, so one too large for the
      // setting's 16 bits (/B115200) is taken as that speed, 57600, rather
      // than dropped in silence.
      if (v[0] < '1' || v[0] > '9') break;
      const auto n = ParseNumber(v);
      if (n && *n >= 1 && *n <= 0xFFFF)
        s.baud = static_cast<std::uint16_t>(*n);
      else if (n && *n > 0xFFFF)
        s.baud = 57600;
      break;
    }
    case 'P': {
      const char p = Upper(v[0]);
      if (p == 'E' || p == 'N' || p == 'O') s.parity = p;
      break;
    }
    case 'W':
      // Only the first character is looked at, and a length outside 5 to 8 leaves the port's own.
      if (v[0] >= '5' && v[0] <= '8') s.dataBits = v[0] - '0';
      break;
    case 'S':
      if (v[0] == '1' || v[0] == '2') s.stopBits = v[0] - '0';
      break;
    default: break;
  }
}

void ApplyLineOptions(TerminalSettings& s, const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (const auto o = OptionOf(a)) ApplyLineOption(s, *o);
}

}  // namespace vanto::options
