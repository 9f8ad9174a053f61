// Reading the environment variables and the command-line options into the
// settings record.  Nothing here touches the machine, so the rules can be
// run on any input on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serial/settings.h"

namespace vanto::options {

inline constexpr std::size_t kShortPath = 64;   // gifPath, macroFileName
inline constexpr std::size_t kLongPath = 255;   // transferPath
inline constexpr int kMaxScrollbackLines = 400;

// A number read as a whole: leading blanks, an optional sign, then decimal
// digits or '$' and hexadecimal digits, trailing blanks.  Anything else, or
// a magnitude beyond 32 bits, is not a number.
std::optional<std::int64_t> ParseNumber(std::string_view text);
// An address or IRQ override: the number when it fits 16 bits, else 0.
std::uint16_t OverrideValue(std::string_view text);

// Drops a final '\' unless it follows ':' (serial/settings.h).
using vanto::DropTrailingBackslash;

struct Option {
  char letter = 0;         // upper-cased
  std::string_view value;  // the argument from its third character on
};
// An argument starting with '/' or '-' and carrying a letter; other
// arguments are not options.
std::optional<Option> OptionOf(std::string_view argument);

using EnvReader = std::function<std::string(std::string_view name)>;

// The eight variables, in their order.  False when the port they leave is
// not 1 to 4 (whether or not a variable named it).
bool ApplyEnvironment(TerminalSettings& s, const EnvReader& getEnv);

// The requests that end the program instead of starting the terminal.
bool WantsUsage(const std::vector<std::string>& args);                 // /?
bool WantsViewerAtOnce(const std::vector<std::string>& args);          // /E
bool WantsViewerAfterOptions(const std::vector<std::string>& args);    // /O
// None of the three ever opens a serial port.
bool OpensNoLine(const std::vector<std::string>& args);

// Every start option in argument order; later ones win.
void ApplyStartOptions(TerminalSettings& s, const std::vector<std::string>& args);
void ApplyStartOption(TerminalSettings& s, const Option& o);

// The line options /B /P /W /S over what the port was left set to.
void ApplyLineOptions(TerminalSettings& s, const std::vector<std::string>& args);
void ApplyLineOption(TerminalSettings& s, const Option& o);

}  // namespace vanto::options
