// COMMAND.COM: the machine's own command interpreter.
#pragma once

#include <string>
#include <vector>

namespace pc {

class Machine;

namespace command {

// The program file it is on the built-in drive.
inline constexpr const char* kFileName = "COMMAND.COM";

// "/C command" runs one command and ends with its exit code; anything else
// gives an interactive prompt that EXIT ends.
int CommandMain(Machine& machine, std::vector<std::string> arguments);

}  // namespace command
}  // namespace pc
