#include "pc/command/command_main.h"

#include "pc/command/interpreter.h"
#include "pc/machine.h"

namespace pc::command {

namespace {
// The command line after "/C", or nothing when it is not there.
bool SingleCommand(const std::string& tail, std::string& command) {
  const std::size_t start = tail.find_first_not_of(" \t");
  if (start == std::string::npos || tail.size() < start + 2 || tail[start] != '/' ||
      (tail[start + 1] != 'C' && tail[start + 1] != 'c'))
    return false;
  const std::size_t rest = tail.find_first_not_of(" \t", start + 2);
  command = rest == std::string::npos ? "" : tail.substr(rest);
  return true;
}
}  // namespace

int CommandMain(Machine& machine, std::vector<std::string> arguments) {
  // The command tail as the caller gave it keeps its blanks; the words are
  // all a program started from the host has.
  std::string tail = machine.command_tail();
  if (tail.empty())
    for (const std::string& word : arguments) tail += (tail.empty() ? "" : " ") + word;
  return RunProgram(machine.exits(), [&] {
    Interpreter interpreter(machine);
    std::string command;
    if (SingleCommand(tail, command))
      Halt(interpreter.RunOne(command));
    interpreter.Interactive();
  });
}

}  // namespace pc::command
