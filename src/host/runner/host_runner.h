// Runs a program of the machine on this computer: the host options bind a
// machine to serial lines, drives and a display, the program runs on it,
// and its exit code becomes the process's.  Every program of the machine
// (vanto, tintor, brasko) starts here.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pc {
class Machine;
}

namespace host {

// A program's entry: the machine it runs on and its DOS command line (the
// host options taken out); returns the program's exit code.
using MachineProgram = std::function<int(pc::Machine&, std::vector<std::string>)>;

// A program file of the machine's built-in drive, and the entry that runs it.
struct ProgramFile {
  std::string name;  // NAME.EXE or NAME.COM
  MachineProgram entry;
};

// What a program asks of this computer beyond the machine itself.
struct ProgramNeeds {
  // Whether the command line may use a serial line; the lines the host
  // options name are opened (a TCP line calls its host) only then.  Empty:
  // always.
  std::function<bool(const std::vector<std::string>& program_args)> lines;
  // The program is typed on: with no keyboard (no terminal and no window)
  // it could only wait for ever, so it does not start.
  bool keyboard = false;
};

// What the host tells the user when the program looked for COM `com` and
// found no UART: the option that gives it a line, or why the one given
// could not be opened.
std::string MissingLineHint(const std::string& name, int com, const std::string& spec,
                            const std::string& failure);

// Whether the program's command line asks for its usage text (/? or -?).
bool AskedForUsage(const std::vector<std::string>& program_args);

// The exit code when the program stopped on an error it did not handle
// (an exception of the host's), which the runner reports.
inline constexpr int kProgramFailed = 3;

// `name` is the program's name in messages and in --help; `programs` are
// the machine's programs that can be run by name from its DOS, besides its
// command interpreter, which is always there.  Returns the exit code for
// the process: the program's, or 2 when a host option is not understood, a
// drive cannot be mounted or a program typed on has no keyboard, 1 when
// the display cannot be opened, kProgramFailed when the program stopped
// on an error.
int RunOnHost(const std::string& name, int argc, char** argv, const MachineProgram& program,
              const std::vector<ProgramFile>& programs = {}, const ProgramNeeds& needs = {});

}  // namespace host
