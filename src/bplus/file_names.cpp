/*
 * Builds the local path for a file the host names, and converts text to capitals as code page 437
 * has them. DownloadTarget keeps what follows the last separator, refuses names that cannot be an
 * ordinary file, and joins the rest to the transfer path.
 */
#include "bplus/file_names.h"

#include <array>

#include "pc/dos/dos_names.h"

namespace vanto {

namespace {
// Code page 437: each accented lower-case letter and its capital, or the
// plain letter where the code page has no accented capital.
constexpr std::array<std::pair<unsigned char, unsigned char>, 25> kAccentedCapitals{{
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'}, {0x84, 0x8E}, {0x85, 'A'}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 'E'},  {0x89, 'E'}, {0x8A, 'E'},  {0x8B, 'I'}, {0x8C, 'I'},
    {0x8D, 'I'},  {0x91, 0x92}, {0x93, 'O'}, {0x94, 0x99}, {0x95, 'O'}, {0x96, 'U'},
    {0x97, 'U'},  {0x98, 'Y'},  {0xA0, 'A'}, {0xA1, 'I'},  {0xA2, 'O'}, {0xA3, 'U'},
    {0xA4, 0xA5},
}};

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }
}  // namespace

char PcUpper(char c) {
  // Where char is signed, 0x82 would be negative and match no table entry.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
  for (const auto& [lower, upper] : kAccentedCapitals)
    if (u == lower) return static_cast<char>(upper);
  return c;
}

std::string PcUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = PcUpper(c);
  return out;
}

std::string_view LastNameComponent(std::string_view name) {
  std::size_t i = name.size();
  while (i > 0 && !IsSeparator(name[i - 1])) --i;
  // "C:\DIR\A.TXT" gives "A.TXT"; a name ending in a separator gives an empty view, which
  // DownloadTarget refuses.
  return name.substr(i);
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string out(directory);
  // "C:" gets no backslash, because that would turn the drive's current directory into its root.
  if (!out.empty() && out.back() != '\\' && out.back() != ':') out += '\\';
  out += name;
  return out;
}

std::optional<std::string> DownloadTarget(std::string_view hostName,
                                          std::string_view transferPath) {
  const std::string_view name = LastNameComponent(hostName);
  // DOS opens a device such as CON whatever directory precedes it.
  if (name.empty() || name == "." || name == ".." || pc::IsDosDeviceName(name)) return std::nullopt;
  return JoinPath(transferPath, name);
}

}  // namespace vanto
