/*
 * Turns the host names of a directory into unique 8.3 names and matches such names against
 * wildcard patterns, working on text alone. AssignDosNames makes two passes over one set of taken
 * names: valid 8.3 names claim their upper-cased form, then every name left over gets a numbered
 * alias from MakeAlias. MatchesDosPattern brings pattern and name into the same 11-character form
 * with PaddedForm and compares them position by position.
 */
#include "pc/dos/dos_names.h"

#include <array>
#include <set>

namespace pc {

std::string DosUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool DosEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && DosUpper(a) == DosUpper(b);
}

bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool IsDosName(std::string_view name) {
  // Splitting at the first dot leaves a later one in the extension, where IsDosNameChar refuses
  // it, so "A.B.C" is not a DOS name.
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (char c : base) {
    if (!IsDosNameChar(c)) return false;
  }
  for (char c : ext) {
    if (!IsDosNameChar(c)) return false;
  }
  return true;
}

bool IsDosDeviceName(std::string_view name) {
  std::string base = DosUpper(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "COM1",
                                                  "COM2", "COM3", "COM4", "LPT1", "LPT2",   "LPT3"};
  for (std::string_view d : kDevices)
    if (base == d) return true;
  return false;
}

namespace {

// The characters of one part of a long name that can go into an alias:
// blanks and dots dropped, other characters DOS forbids replaced by '_'.
std::string AliasPart(std::string_view part, std::size_t limit) {
  std::string out;
  for (char c : part) {
    // The limit counts characters kept, so dropped blanks and dots do not use it up.
    if (out.size() == limit) break;
    if (c == ' ' || c == '.') continue;
    out += IsDosNameChar(c) ? DosUpper(std::string_view(&c, 1))[0] : '_';
  }
  return out;
}

std::string MakeAlias(std::string_view host_name, const std::set<std::string>& taken) {
  // Leading dots go first, or ".profile" would have an empty base and only an extension; it
  // becomes PROFIL~1.
  std::string_view name = host_name;
  while (!name.empty() && name.front() == '.') name.remove_prefix(1);
  // The last dot starts the extension here, unlike in IsDosName: "a.tar.gz" becomes ATAR~1.GZ.
  std::size_t dot = name.rfind('.');
  std::string base = AliasPart(name.substr(0, dot), 8);
  std::string ext = dot == std::string_view::npos ? "" : AliasPart(name.substr(dot + 1), 3);
  if (base.empty()) base = "_";
  for (unsigned n = 1;; ++n) {
    std::string tail = "~" + std::to_string(n);
    // The base gives way as the number grows, keeping base and tail within eight characters:
    // LONGFI~1, later LONGF~10.
    std::string alias = base.substr(0, 8 - tail.size()) + tail;
    if (!ext.empty()) alias += "." + ext;
    if (!taken.count(alias)) return alias;
  }
}

}  // namespace

std::vector<std::string> AssignDosNames(const std::vector<std::string>& sorted_host_names) {
  std::vector<std::string> out(sorted_host_names.size());
  std::set<std::string> taken;
  // Plain names first, so that an alias never takes a name a host file has.
  for (std::size_t i = 0; i < sorted_host_names.size(); ++i) {
    const std::string& name = sorted_host_names[i];
    if (!IsDosName(name)) continue;
    std::string upper = DosUpper(name);
    // A name whose upper-cased form is already taken stays empty, which marks it for the alias
    // pass: after "README", "readme" becomes README~1.
    if (taken.insert(upper).second) out[i] = upper;
  }
  for (std::size_t i = 0; i < sorted_host_names.size(); ++i) {
    if (!out[i].empty()) continue;
    out[i] = MakeAlias(sorted_host_names[i], taken);
    taken.insert(out[i]);
  }
  return out;
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

namespace {

// The blank-padded 11-character form DOS compares names in.
std::array<char, 11> PaddedForm(std::string_view name) {
  std::array<char, 11> out;
  out.fill(' ');
  // The general split would take the first dot as the separator and lose it, so these two names
  // are filled in literally.
  if (name == "." || name == "..") {
    for (std::size_t i = 0; i < name.size(); ++i) out[i] = '.';
    return out;
  }
  std::string upper = DosUpper(name);
  std::size_t dot = upper.find('.');
  auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        // Whatever follows '*' in the same part is ignored, so "A*B.C" compares like "A*.C".
        for (std::size_t j = i; j < width; ++j) out[at + j] = '?';
        return;
      }
      out[at + i] = part[i];
    }
  };
  fill(std::string_view(upper).substr(0, dot), 0, 8);
  if (dot != std::string::npos) fill(std::string_view(upper).substr(dot + 1), 8, 3);
  return out;
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view dos_name) {
  std::array<char, 11> p = PaddedForm(pattern);
  std::array<char, 11> n = PaddedForm(dos_name);
  for (std::size_t i = 0; i < 11; ++i) {
    // Only a '?' on the pattern's side is a wildcard; a blank in the pattern must meet a blank in
    // the name.
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

bool IsNewNameAllowed(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return false;
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace pc
