// TINTOR: edits the two colour sets in a program file's colour block, on a
// full screen with a chart of every foreground and background, and writes
// them back on request.
#pragma once

#include <string>
#include <vector>

namespace pc {
class Machine;
}

namespace vanto::tintor {

// The program file an argument names: its extension replaced by EXE (or
// .EXE appended when it has none), all in upper case.
std::string ProgramFileName(const std::string& argument);

// Runs TINTOR on `machine` with its DOS command line; the exit code is 0.
int TintorMain(pc::Machine& machine, std::vector<std::string> arguments);

}  // namespace vanto::tintor
