/*
 * Formats numbers and packed DOS stamps, and takes file specifications apart as text, without
 * asking the disk what exists. DirectoryPart and NamePart cut at the same place, so the two joined
 * give the specification back; both return views, so the caller's text must outlive them.
 */
#include "pc/command/dos_text.h"

#include <cstdio>

namespace pc::command {

std::string WithCommas(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits is left: in 1234567 before the 2 and the 5.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string DateText(DosStamp stamp) {
  char text[16];
  // The day is in the low five bits, the month in the next four, the years since 1980 above: 6767
  // is 13, 3 and 15, shown as 03-15-93.
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", (stamp.date >> 5) & 0x0F, stamp.date & 0x1F,
                (1980 + (stamp.date >> 9)) % 100);
  return text;
}

std::string TimeText(DosStamp stamp) {
  const int hour = stamp.time >> 11;
  const int minute = (stamp.time >> 5) & 0x3F;
  char text[16];
  // Hour 0 shows as 12 with 'a', hour 12 as 12 with 'p', hour 13 as 1 with 'p'.
  std::snprintf(text, sizeof text, "%2d:%02d%c", hour % 12 == 0 ? 12 : hour % 12, minute,
                hour < 12 ? 'a' : 'p');
  return text;
}

std::string_view DirectoryPart(std::string_view spec) {
  const std::size_t cut = spec.find_last_of("\\/:");
  return cut == std::string_view::npos ? std::string_view{} : spec.substr(0, cut + 1);
}

std::string_view NamePart(std::string_view spec) { return spec.substr(DirectoryPart(spec).size()); }

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

namespace {
std::string ApplyPart(std::string_view pattern, std::string_view part) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') {
      // The star continues from its own position: "AB*" on LETTER gives ABTTER. What follows it in
      // the pattern is ignored.
      if (i < part.size()) out += part.substr(i);
      break;
    }
    if (pattern[i] == '?') {
      if (i < part.size()) out += part[i];
    } else {
      out += pattern[i];
    }
  }
  return out;
}
}  // namespace

std::string ApplyPattern(std::string_view pattern, std::string_view name) {
  const std::size_t pdot = pattern.find('.');
  const std::size_t ndot = name.find('.');
  const std::string_view pbase = pattern.substr(0, pdot);
  const std::string_view nbase = name.substr(0, ndot);
  const std::string_view pext = pdot == std::string_view::npos ? "" : pattern.substr(pdot + 1);
  const std::string_view next = ndot == std::string_view::npos ? "" : name.substr(ndot + 1);
  std::string out = ApplyPart(pbase, nbase);
  const std::string ext = ApplyPart(pext, next);
  // The dot appears only with an extension, so "*." turns LETTER.TXT into LETTER.
  if (!ext.empty()) out += "." + ext;
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace pc::command
