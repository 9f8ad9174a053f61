// The machine's own programs: each is a program file on the machine's
// built-in drive whose code is an entry function of this build.  The host
// registers them at start-up; Machine::Exec runs them on the machine.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Machine;

// Runs a program on the machine with its DOS command line split into words
// (the program's name not among them) and returns its exit code.
using ProgramEntry = std::function<int(Machine&, std::vector<std::string>)>;

class ProgramTable {
 public:
  // `file_name` is the program file's DOS name, such as "VANTO.EXE"; a
  // name given again replaces the entry.  False for a name that is not a
  // plain 8.3 name ending in .COM or .EXE.
  bool Register(std::string_view file_name, ProgramEntry entry);
  // The entry of a program file name, without regard to case; null when
  // there is none.
  const ProgramEntry* Find(std::string_view file_name) const;
  // The program file names, upper-cased, in name order.
  std::vector<std::string> names() const;

 private:
  struct Program {
    std::string name;
    ProgramEntry entry;
  };
  std::vector<Program> programs_;  // in name order
};

}  // namespace pc
