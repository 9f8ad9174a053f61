/*
 * Splits a DOS path into drive, root flag and names in one pass from left to right. It works on
 * the text alone: "." and ".." stay among the parts for the caller to resolve.
 */
#include "pc/dos/dos_path.h"

namespace pc {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

DosError ParseDosPath(std::string_view text, DosPath& out) {
  out = DosPath{};
  if (text.size() >= 2 && text[1] == ':') {
    char d = text[0];
    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
    if (d < 'A' || d > 'Z') return kDosInvalidDrive;
    out.drive = d;
    text.remove_prefix(2);
  } else if (text.empty()) {
    // Only a path without a drive is refused as empty; "C:" alone succeeds with no parts.
    return kDosPathNotFound;
  }
  if (!text.empty() && IsSeparator(text.front())) {
    out.absolute = true;
    text.remove_prefix(1);
    if (!text.empty() && IsSeparator(text.front())) return kDosPathNotFound;  // "\\server"
  }
  if (!text.empty() && IsSeparator(text.back())) {
    out.trailing_separator = true;
    // Just one separator is taken off, so a second one leaves an empty last name and the path
    // fails below.
    text.remove_suffix(1);
  }
  if (text.empty()) return kDosOk;
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    std::string part(text.substr(start, end - start));
    if (part.empty()) return kDosPathNotFound;
    if (part != "." && part != "..") {
      while (!part.empty() && part.back() == '.') part.pop_back();
      if (part.empty()) return kDosPathNotFound;
    }
    out.parts.push_back(std::move(part));
    if (end == text.size()) break;
    start = end + 1;
  }
  return kDosOk;
}

}  // namespace pc
