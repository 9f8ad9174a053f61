// File names that come from the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vanto {

// Upper case in the PC character set: a-z and the accented lower-case
// letters of code page 437.
char PcUpper(char c);
std::string PcUpper(std::string_view text);

// The part after the last '\', '/' or ':' (the whole name when none).
std::string_view LastNameComponent(std::string_view name);

// `directory` and `name` joined by '\' unless the directory is empty or
// already ends in '\' or ':'.
std::string JoinPath(std::string_view directory, std::string_view name);

// Where a download of the host's `hostName` goes: its last component in
// the transfer path.  Nothing when that component is empty, "." or "..",
// or a device.
std::optional<std::string> DownloadTarget(std::string_view hostName, std::string_view transferPath);

}  // namespace vanto
