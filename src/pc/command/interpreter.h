// The command interpreter: the prompt, the built-in commands, and the
// machine's programs and program files run by name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/command/command_line.h"
#include "pc/command/console.h"
#include "pc/dos/dos_file_system.h"

namespace pc {

class Machine;

namespace command {

// A command's parameters and switches ("/W" as "W"), in order.
struct Arguments {
  std::vector<std::string> params;
  std::vector<std::string> switches;

  static Arguments Parse(std::string_view text);
  bool Has(std::string_view letter) const;
};

// Any number of parameters.
inline constexpr std::size_t kAnyNumber = static_cast<std::size_t>(-1);

class Interpreter {
 public:
  explicit Interpreter(Machine& machine);

  // Interactive: prompts and runs commands until EXIT; returns 0.
  int Interactive();
  // One command; returns the exit code of the last program it ran.
  int RunOne(std::string_view line);

  // Runs one command line: a command, or several joined by pipes, with
  // their input and output redirected as the line says.
  void Execute(std::string_view line);

  // The prompt as PROMPT (default $P$G) makes it.
  std::string PromptText();

 private:
  using Builtin = void (Interpreter::*)(std::string_view rest);
  struct Command {
    const char* name;
    Builtin run;
  };
  static const Command kCommands[];

  // Built-in commands; `rest` is the line after the command's name.
  void Cls(std::string_view rest);
  void Ver(std::string_view rest);
  void Set(std::string_view rest);
  void Echo(std::string_view rest);
  void Prompt(std::string_view rest);
  void Exit(std::string_view rest);
  void Rem(std::string_view rest);
  void Dir(std::string_view rest);
  void Cd(std::string_view rest);
  void Md(std::string_view rest);
  void Rd(std::string_view rest);
  void Type(std::string_view rest);
  void Copy(std::string_view rest);
  void Del(std::string_view rest);
  void Ren(std::string_view rest);
  void Path(std::string_view rest);
  void Date(std::string_view rest);
  void Time(std::string_view rest);
  void Vol(std::string_view rest);
  // The filters, which read standard input (or the files they are given)
  // and write standard output.
  void More(std::string_view rest);
  void Sort(std::string_view rest);
  void Find(std::string_view rest);

  // One command, its input and output already in place.
  void RunCommand(std::string_view line);
  void RunPipe(const std::vector<PipeStage>& stages);
  // Standard input's lines, or the lines of each of `files` (the filters'
  // parameters) in turn, to `each`; false when a file cannot be read.
  bool ForEachInputLine(const std::vector<std::string>& files,
                        const std::function<void(const std::string& line)>& each);

  void ChangeDrive(char letter);
  void RunProgram(std::string_view name, std::string_view tail);
  // The program file a command name stands for, or empty.
  std::string FindProgram(std::string_view name);
  // Takes a command's arguments: false, with the message, for a switch
  // outside `allowed` or fewer than `least` or more than `most` parameters.
  bool Take(std::string_view rest, std::string_view allowed, std::size_t least, std::size_t most,
            Arguments& args);
  // Whether a specification names a directory (to be listed or copied as
  // a whole): a drive, a root, "." or "..", or an existing directory.
  bool NamesDirectory(std::string_view spec);
  // A specification that names a directory, with "*.*" added.
  std::string AllFilesIn(std::string_view spec);
  void Error(DosError error);

  Machine& machine_;
  DosFileSystem& dos_;
  Console console_;
  bool echo_ = true;
  bool exit_ = false;
  bool quiet_ = false;  // the command wants no blank line after it (CLS)
  int errorlevel_ = 0;
};

}  // namespace command
}  // namespace pc
