// The one settings record of the terminal, and the colour sets.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vanto {

// Eleven text attributes, one per role, in this order.
enum ColourRole : int {
  kNormalText = 0,
  kHighlightedText,
  kStatusLine,
  kErrorMessages,
  kInfoMessages,
  kWindowNormal,
  kWindowHighlight,
  kWindowFrame,
  kWindowHeader,
  kWindowError,
  kWindowInfo,
  kColourRoles
};

struct ColourSet {
  std::array<std::uint8_t, kColourRoles> attr{};
  std::uint8_t operator[](ColourRole role) const { return attr[role]; }
  bool operator==(const ColourSet&) const = default;
};

// Directory paths are kept without a final '\', except a drive root
// (letter, colon, backslash), which keeps it.
inline void DropTrailingBackslash(std::string& path) {
  const std::size_t n = path.size();
  if (n == 0 || path[n - 1] != '\\') return;
  if (n >= 2 && path[n - 2] == ':') return;
  path.pop_back();
}

struct TerminalSettings {
  int port = 1;                  // serial port 1..4
  std::uint16_t baud = 0;        // read back from the port
  char parity = 'N';             // N, E or O
  int dataBits = 8;
  int stopBits = 1;
  bool fullDuplex = true;
  bool mask7 = true;
  bool noise = true;
  bool dropDtrOnExit = false;
  bool exitAfterTransfer = false;
  bool showControls = false;
  bool pictureFlag = true;
  bool sendXonAtStart = false;
  bool forceMono = false;
  std::uint16_t baseOverride = 0;
  std::uint16_t irqOverride = 0;
  bool bandedIL = false;
  int scrollbackLines = 24;
  std::string transferPath;      // up to 255 characters; '' = current directory
  std::string gifPath;           // up to 64 characters
  std::string macroFileName = "VANTO.FKS";
  std::string dumpFileName = "VANTO.SCD";
};

}  // namespace vanto
