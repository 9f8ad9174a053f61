// BRASKO: shows and sets the SVGA chipset family and the largest 256-colour
// mode stored in a program file's SVGA block, line by line on the console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
class Machine;
}

namespace vanto::brasko {

// The program file an argument names: at most 12 characters, .EXE added
// when there is no dot, in upper case.
std::string ProgramFileName(const std::string& argument);

// What BRASKO calls a stored chipset and largest mode.
std::string_view ChipsetName(std::uint8_t chipset);
std::string_view ModeName(std::uint8_t mode);

// Runs BRASKO on `machine` with its DOS command line; 0 after an update,
// 1 otherwise.
int BraskoMain(pc::Machine& machine, std::vector<std::string> arguments);

}  // namespace vanto::brasko
