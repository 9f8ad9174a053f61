// A command line's pipe and redirections: "TYPE A.TXT | SORT /R > B.TXT"
// is two commands, the first one's output the second one's input, the
// second one's output the file B.TXT.  Text in double quotes is taken as
// it is (FIND "a|b" looks for a|b).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc::command {

struct PipeStage {
  std::string command;  // the command with its redirections taken out
  std::string input;    // < FILE, or empty
  std::string output;   // > FILE or >> FILE, or empty
  bool append = false;  // >>
  bool operator==(const PipeStage&) const = default;
};

// The stages of `line`, in order; false for a redirection without a file
// name or a pipe with no command on one side ("Syntax error").
bool SplitCommandLine(std::string_view line, std::vector<PipeStage>& stages);

}  // namespace pc::command
